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
    // The page reaches nothing but the program itself: its pages, scripts, style sheets, fonts
    // and pictures come from the page scheme and its calls go to the host's call scheme, so no
    // request can leave the machine or reach a service on it. The page shells carry the policy
    // in a meta tag with the hash of their one inline script. Inline styles stay allowed, as
    // the components set style attributes; the one picture drawn from a data address is the
    // grain texture laid over the window.
    csp: {
      mode: 'hash',
      directives: {
        'default-src': ['none'],
        'script-src': ['dayloom:'],
        'style-src': ['dayloom:', 'unsafe-inline'],
        'font-src': ['dayloom:'],
        'img-src': ['dayloom:', 'data:'],
        'connect-src': ['dayloom:', 'dayloom-host:'],
        'base-uri': ['none'],
        'form-action': ['none'],
      },
    },
  },
};

export default config;
