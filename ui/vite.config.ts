import { sveltekit } from '@sveltejs/kit/vite';
import { defineConfig } from 'vitest/config';

const sources = '{core,frame,kit,board}';

export default defineConfig({
  plugins: [sveltekit()],
  test: {
    // The seeded differential and random-operation tests run for seconds; a slow or busy
    // machine must not turn them into failures.
    testTimeout: 60_000,
    projects: [
      {
        extends: true,
        test: {
          name: 'unit',
          include: [`${sources}/**/*.test.ts`],
          exclude: ['**/*.svelte.test.ts'],
          benchmark: { exclude: ['**'] },
        },
      },
      {
        // Component tests mount Svelte's client build into a DOM; benchmarks measure the code
        // as the page runs it, so they run here too.
        extends: true,
        resolve: { conditions: ['browser'] },
        test: {
          name: 'component',
          include: [`${sources}/**/*.svelte.test.ts`],
          environment: 'jsdom',
          setupFiles: ['kit/componentTestSetup.ts'],
          benchmark: { include: [`${sources}/**/*.bench.ts`] },
        },
      },
    ],
  },
});
