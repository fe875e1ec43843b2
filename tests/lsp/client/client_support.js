// What the Node client tests share: the client packages, the server path
// from the command line, a time limit for every awaited answer, and a
// started server with its connection and the diagnostics it publishes,
// handed out one at a time.

'use strict';

const { spawn } = require('node:child_process');
let rpc;
let lsp;
try {
  rpc = require('vscode-jsonrpc/node');
  lsp = require('vscode-languageserver-protocol');
} catch (error) {
  console.error(`client packages missing (run \`npm ci\` in ${__dirname}): ${error.message}`);
  process.exit(1);
}

// The trovik-lsp path given to `script` on its command line.
function serverPathFrom(script) {
  const serverPath = process.argv[2];
  if (!serverPath) {
    console.error(`usage: node ${script} <trovik-lsp>`);
    process.exit(2);
  }
  return serverPath;
}

// Fails the test instead of hanging when the server stops answering.
function within(ms, promise, what) {
  let timer;
  const timeout = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`timed out waiting for ${what}`)), ms);
  });
  return Promise.race([promise, timeout]).finally(() => clearTimeout(timer));
}

// Starts the server in `cwd` and listens on its connection. `stderr`
// collects what the server logs; `exited` gives its exit status.
function startServer(serverPath, cwd) {
  const child = spawn(serverPath, [], { cwd, stdio: ['pipe', 'pipe', 'pipe'] });
  const connection = rpc.createMessageConnection(
    new rpc.StreamMessageReader(child.stdout), new rpc.StreamMessageWriter(child.stdin));
  const server = {
    child,
    connection,
    stderr: '',
    exited: new Promise((resolve) => child.on('exit', (code) => resolve(code))),
    nextDiagnostics: null,
  };
  child.stderr.on('data', (chunk) => { server.stderr += chunk; });

  // Diagnostics arrive as notifications; hand them out one at a time.
  const published = [];
  let waiting = null;
  connection.onNotification(lsp.PublishDiagnosticsNotification.type, (params) => {
    if (waiting) {
      const resolve = waiting;
      waiting = null;
      resolve(params);
    } else {
      published.push(params);
    }
  });
  server.nextDiagnostics = () => within(20000, published.length > 0
    ? Promise.resolve(published.shift())
    : new Promise((resolve) => { waiting = resolve; }), 'publishDiagnostics');
  connection.listen();
  return server;
}

module.exports = { lsp, serverPathFrom, startServer, within };
