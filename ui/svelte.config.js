import adapter from '@sveltejs/adapter-static';
import { vitePreprocess } from '@sveltejs/vite-plugin-svelte';

/** @type {import('@sveltejs/kit').Config} */
const config = {
  preprocess: vitePreprocess(),
  kit: {
    adapter: adapter({ pages: 'build', assets: 'build', fallback: undefined, strict: true }),
    files: {
      appTemplate: 'app.html',
      assets: 'static',
      lib: '.',
      routes: 'routes',
    },
    alias: {
      $core: 'core',
      $frame: 'frame',
      $kit: 'kit',
      $board: 'board',
    },
    // The pages are served from the program's own scheme, never from a web server,
    // so every reference between them must stay relative.
    paths: { relative: true },
    prerender: { entries: ['/', '/settings'] },
  },
};

export default config;
