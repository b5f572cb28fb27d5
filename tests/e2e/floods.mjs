// The crowds of connections a process of the same user can turn on a program's local server, for the
// tests and bench/connections. Each crowd keeps `count` connections open, opening another as soon as
// one ends (refused, cut or closed to make room), as a determined process would:
//
//   const crowd = startCrowd(port, FLOODS.trickledPost({ port, token, project }), { count: 300 });
//   crowd.opened   connections opened so far          crowd.open   connections open now
//   crowd.sent     connections that reached the server and sent their request so far
//   await crowd.stop()
//
// The floods (a request each connection sends, and what it does afterwards):
//   trickledGetBody   a GET that declares a 1 MiB body, then sends it a byte a second
//   trickledPost      an authorised save of the project whose 1 MiB body comes a byte a second
//   slowReader        a GET of a large file, read 4 KiB every 10 s
//   pipelined         50 GETs of the page at once, read 4 KiB every 10 s
import net from 'node:net';

const MiB = 1024 * 1024;

function head(method, target, port, extra = '') {
  return `${method} /${target} HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\n${extra}\r\n`;
}

export const FLOODS = {
  trickledGetBody: ({ port, target }) => ({
    name: 'trickled GET body',
    request: head('GET', target, port, `Content-Length: ${MiB}\r\n`),
    trickle: true,
  }),
  trickledPost: ({ port, token, project }) => ({
    name: token ? 'trickled authorised POST' : 'trickled POST',
    request: head('POST', `save/${encodeURIComponent(project)}/flood.bin`, port,
      `X-Quorlin-Token: ${token}\r\nContent-Type: application/octet-stream\r\nContent-Length: ${MiB}\r\n`),
    trickle: true,
  }),
  slowReader: ({ port, target, what = 'a large file' }) => ({
    name: `slow readers of ${what}`,
    request: head('GET', target, port),
    slowRead: true,
  }),
  pipelined: ({ port, target }) => ({
    name: '50 pipelined GETs read slowly',
    request: head('GET', target, port).repeat(50),
    slowRead: true,
  }),
};

export function startCrowd(port, flood, { count = 300, trickleMs = 1000, readMs = 10000, readBytes = 4096 } = {}) {
  const sockets = new Set();
  const crowd = { opened: 0, sent: 0, get open() { return sockets.size; } };
  let stopped = false;

  function open() {
    if (stopped) return;
    const socket = net.connect({ port, host: '127.0.0.1' });
    socket.setNoDelay(true);
    crowd.opened++;
    sockets.add(socket);
    socket.on('connect', () => {
      socket.write(flood.request);
      crowd.sent++;
      if (flood.slowRead) socket.pause();
    });
    // A paused socket learns of its end only once it reads it: reads are what tell.
    if (!flood.slowRead) socket.on('data', () => {});
    socket.on('error', () => {});
    socket.on('close', () => {
      sockets.delete(socket);
      if (!stopped) setImmediate(open);
    });
  }

  const timers = [];
  if (flood.trickle) {
    timers.push(setInterval(() => {
      for (const socket of sockets) if (socket.readyState === 'open') socket.write('x');
    }, trickleMs));
  }
  if (flood.slowRead) {
    timers.push(setInterval(() => {
      for (const socket of sockets) {
        if (!socket.destroyed) socket.read(readBytes);
      }
    }, readMs));
  }
  for (let i = 0; i < count; i++) open();

  crowd.stop = async () => {
    stopped = true;
    for (const timer of timers) clearInterval(timer);
    await Promise.all([...sockets].map((socket) => new Promise((resolve) => {
      socket.once('close', resolve);
      socket.destroy();
    })));
  };
  return crowd;
}

// The page's own requests, made and timed by the page in its web view (executeScript with [page target,
// library target, save]): its page, a library file and, when `save`, the editor's own save of the open
// project. Resolves [{what, ok, ms}].
export const PAGE_REQUESTS = `
  const [page, library, save] = arguments;
  const results = [];
  const timed = async (what, run) => {
    const started = performance.now();
    let ok = false;
    try { ok = await run(); } catch (e) { ok = false; }
    results.push({ what, ok, ms: performance.now() - started });
  };
  const get = async (target) => {
    const reply = await fetch('/' + target + (target.includes('?') ? '&' : '?') + 't=' + Date.now(), { cache: 'no-store' });
    return reply.ok && (await reply.arrayBuffer()).byteLength > 0;
  };
  await timed('page', () => get(page));
  await timed('library file', () => get(library));
  if (save) await timed('save', () => saveProject({ silent: true }));
  return results;`;
