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
    // The host answers every path that names no file with the start page, so the page shells
    // must address their scripts from the root: relative addresses would resolve against a
    // nested path such as "/settings/x" and find nothing.
    paths: { relative: false },
    prerender: { entries: ['/', '/settings'] },
  },
};

export default config;
