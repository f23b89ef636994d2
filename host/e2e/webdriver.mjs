// A small W3C WebDriver client over fetch: just the commands the end-to-end tests use.

export class WebDriverError extends Error {
  constructor(command, status, value) {
    super(`${command} failed (${status}): ${value?.error ?? ''} ${value?.message ?? ''}`);
    this.status = status;
    this.value = value;
  }
}

async function request(base, method, path, body) {
  const response = await fetch(base + path, {
    method,
    headers: body === undefined ? {} : { 'content-type': 'application/json; charset=utf-8' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await response.text();
  const parsed = text ? JSON.parse(text) : {};
  if (!response.ok) throw new WebDriverError(`${method} ${path}`, response.status, parsed.value);
  return parsed.value;
}

export class Session {
  constructor(base, id) {
    this.base = base;
    this.id = id;
  }

  static async create(base, capabilities) {
    const value = await request(base, 'POST', '/session', {
      capabilities: { alwaysMatch: capabilities },
    });
    return new Session(base, value.sessionId);
  }

  command(method, path, body) {
    return request(this.base, method, `/session/${this.id}${path}`, body);
  }

  url() {
    return this.command('GET', '/url');
  }

  navigate(url) {
    return this.command('POST', '/url', { url });
  }

  title() {
    return this.command('GET', '/title');
  }

  /** Runs `script` as a function body; its return value comes back. */
  execute(script, args = []) {
    return this.command('POST', '/execute/sync', { script, args });
  }

  /** Runs `script` as a function body whose last argument is the callback for the result. */
  executeAsync(script, args = []) {
    return this.command('POST', '/execute/async', { script, args });
  }

  setTimeouts(timeouts) {
    return this.command('POST', '/timeouts', timeouts);
  }

  async findElement(selector) {
    const value = await this.command('POST', '/element', {
      using: 'css selector',
      value: selector,
    });
    return Object.values(value)[0];
  }

  click(elementId) {
    return this.command('POST', `/element/${elementId}/click`, {});
  }

  elementText(elementId) {
    return this.command('GET', `/element/${elementId}/text`);
  }

  /**
   * Runs input sources through the browser's own input pipeline: the page receives trusted
   * pointer, wheel and key events, as from the user's devices.
   */
  performActions(actions) {
    return this.command('POST', '/actions', { actions });
  }

  /** Lets go of every key and button the actions still hold. */
  releaseActions() {
    return this.command('DELETE', '/actions');
  }

  /** The page as a PNG, as bytes. */
  async screenshot() {
    return Buffer.from(await this.command('GET', '/screenshot'), 'base64');
  }

  delete() {
    return request(this.base, 'DELETE', `/session/${this.id}`);
  }
}
