// Two real LSP client sessions against the built server, one that offers
// only UTF-16 columns and one that negotiates UTF-8: each checks the answered
// position encoding and the columns of a diagnostic, a hover and a definition
// on a line with CJK text and an emoji before the word.
//
// Usage: node position_encoding_test.js <path to trovik-lsp>

'use strict';

const assert = require('node:assert/strict');
const os = require('node:os');
const path = require('node:path');
const fs = require('node:fs');
const { lsp, serverPathFrom, startServer, within } = require('./client_support');

const serverPath = serverPathFrom('position_encoding_test.js');

// The column of `index` (a JavaScript string index, which counts UTF-16
// units) in the encoding the session negotiated.
function column(line, index, encoding) {
  return encoding === 'utf-16' ? index : Buffer.byteLength(line.slice(0, index), 'utf8');
}

async function session(offered, expected) {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'trovik-node-positions-'));
  const server = startServer(serverPath, root);
  const { child, connection, exited, nextDiagnostics } = server;

  try {
    const init = await within(20000, connection.sendRequest(lsp.InitializeRequest.type, {
      processId: process.pid, rootUri: null,
      capabilities: { general: { positionEncodings: offered } }, workspaceFolders: null,
    }), 'the initialize response');
    assert.equal(init.capabilities.positionEncoding, expected);
    await connection.sendNotification(lsp.InitializedNotification.type, {});

    const uri = 'untitled:positions';
    const lines = [
      '/* 光の強さ 😀 */ fn shade(v: f32) -> f32 { return v; }',
      '/* 光の強さ 😀 */ fn main() { let k = shadx(1.0); }',
    ];
    await connection.sendNotification(lsp.DidOpenTextDocumentNotification.type, {
      textDocument: { uri, languageId: 'wgsl', version: 1, text: lines.join('\n') + '\n' },
    });
    let params = await nextDiagnostics();
    assert.equal(params.diagnostics.length, 1, JSON.stringify(params));
    assert.deepEqual(params.diagnostics[0].range.start,
      { line: 1, character: column(lines[1], lines[1].indexOf('shadx'), expected) });

    lines[1] = lines[1].replace('shadx', 'shade');
    await connection.sendNotification(lsp.DidChangeTextDocumentNotification.type, {
      textDocument: { uri, version: 2 }, contentChanges: [{ text: lines.join('\n') + '\n' }],
    });
    params = await nextDiagnostics();
    assert.deepEqual(params.diagnostics, []);

    const use = { line: 1, character: column(lines[1], lines[1].indexOf('shade') + 1, expected) };
    const hover = await within(20000, connection.sendRequest(lsp.HoverRequest.type, {
      textDocument: { uri }, position: use,
    }), 'hover');
    assert.ok(hover && hover.contents.value.includes('fn shade'), JSON.stringify(hover));

    const definition = await within(20000, connection.sendRequest(lsp.DefinitionRequest.type, {
      textDocument: { uri }, position: use,
    }), 'definition');
    const declared = column(lines[0], lines[0].indexOf('shade'), expected);
    assert.deepEqual(definition, {
      uri, range: { start: { line: 0, character: declared }, end: { line: 0, character: declared + 5 } },
    });

    await within(20000, connection.sendRequest(lsp.ShutdownRequest.type), 'the shutdown response');
    await connection.sendNotification(lsp.ExitNotification.type);
    assert.equal(await within(20000, exited, 'the server to exit'), 0, server.stderr);
    console.log(`node client session (${expected}): ok`);
  } finally {
    connection.dispose();
    if (child.exitCode === null) child.kill();
    fs.rmSync(root, { recursive: true, force: true });
  }
}

async function main() {
  await session(['utf-16'], 'utf-16');
  await session(['utf-8', 'utf-16'], 'utf-8');
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
