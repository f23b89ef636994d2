// Both pages are drawn entirely on the client; the prerendered shells hold no content.
export const prerender = true;
export const ssr = false;
export const trailingSlash = 'never';
