import { sveltekit } from '@sveltejs/kit/vite';
import { defineConfig } from 'vitest/config';

export default defineConfig({
  plugins: [sveltekit()],
  test: {
    include: ['{core,frame,kit,board}/**/*.test.ts'],
    benchmark: { include: ['{core,frame,kit,board}/**/*.bench.ts'] },
  },
});
