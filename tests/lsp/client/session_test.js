// A real LSP client session against the built server: initialize, open a
// broken document, see its diagnostic, fix it, see the list clear; then, on
// files of a small project, see that unsaved edits are what is diagnosed
// and formatted, that a change of an included file reaches the document
// that includes it, that didClose clears a document's list and that the
// first configuration of trovik.json applies; then shutdown and exit with
// status 0.
//
// Usage: node session_test.js <path to trovik-lsp>

'use strict';

const assert = require('node:assert/strict');
const os = require('node:os');
const path = require('node:path');
const fs = require('node:fs');
const { lsp, serverPathFrom, startServer, within } = require('./client_support');

const serverPath = serverPathFrom('session_test.js');

async function main() {
  const root = fs.realpathSync(fs.mkdtempSync(path.join(os.tmpdir(), 'trovik-node-client-')));
  const common = 'fn helper() -> f32 { return LEVEL; }\n';
  const shader = '#include "common.wgsl"\nfn f() -> f32 { return helper(); }\n';
  fs.writeFileSync(path.join(root, 'common.wgsl'), common);
  fs.writeFileSync(path.join(root, 'shader.wgsl'), shader);
  fs.writeFileSync(path.join(root, 'trovik.json'), JSON.stringify({
    configurations: { first: { defines: { LEVEL: '1.0' } }, second: { defines: { LEVEL: 'broken(' } } },
  }));
  const server = startServer(serverPath, root);
  const { child, connection, exited, nextDiagnostics } = server;

  try {
    const rootUri = 'file://' + (root.startsWith('/') ? '' : '/') + root.replace(/\\/g, '/');
    const init = await within(20000, connection.sendRequest(lsp.InitializeRequest.type, {
      processId: process.pid, rootUri, capabilities: {}, workspaceFolders: null,
    }), 'the initialize response');
    assert.equal(init.capabilities.textDocumentSync, lsp.TextDocumentSyncKind.Full);
    assert.deepEqual(init.capabilities.completionProvider.triggerCharacters, ['.', '#', '<', '"']);
    await connection.sendNotification(lsp.InitializedNotification.type, {});

    const uri = 'untitled:Untitled-1';
    await connection.sendNotification(lsp.DidOpenTextDocumentNotification.type, {
      textDocument: { uri, languageId: 'wgsl', version: 1, text: 'fn main() {\n  let x = ;\n}\n' },
    });
    let params = await nextDiagnostics();
    assert.equal(params.uri, uri);
    assert.equal(params.diagnostics.length, 1);
    const [broken] = params.diagnostics;
    assert.equal(broken.severity, lsp.DiagnosticSeverity.Error);
    assert.equal(broken.source, 'trovik');
    assert.equal(broken.range.start.line, 1);

    await connection.sendNotification(lsp.DidChangeTextDocumentNotification.type, {
      textDocument: { uri, version: 2 },
      contentChanges: [{ text: 'fn main() {\n  let x = 1;\n}\n' }],
    });
    params = await nextDiagnostics();
    assert.equal(params.uri, uri);
    assert.deepEqual(params.diagnostics, []);

    const symbols = await within(20000, connection.sendRequest(lsp.DocumentSymbolRequest.type, {
      textDocument: { uri },
    }), 'document symbols');
    assert.ok(Array.isArray(symbols));

    const fileUri = (name) => rootUri + '/' + name;
    const open = (docUri, text) => connection.sendNotification(lsp.DidOpenTextDocumentNotification.type, {
      textDocument: { uri: docUri, languageId: 'wgsl', version: 1, text },
    });
    let version = 1;
    const change = (docUri, text) => connection.sendNotification(lsp.DidChangeTextDocumentNotification.type, {
      textDocument: { uri: docUri, version: ++version }, contentChanges: [{ text }],
    });
    const expectPublish = async (docUri, count) => {
      const next = await nextDiagnostics();
      assert.equal(next.uri, docUri);
      assert.equal(next.diagnostics.length, count, JSON.stringify(next.diagnostics));
      return next.diagnostics;
    };

    // The saved shader compiles with the first configuration's LEVEL.
    const shaderUri = fileUri('shader.wgsl');
    await open(shaderUri, shader);
    await expectPublish(shaderUri, 0);

    // An unsaved typo shows up, and its fix clears it.
    await change(shaderUri, shader + 'fn typo( {\n');
    const [typo] = await expectPublish(shaderUri, 1);
    assert.equal(typo.range.start.line, 2);
    const edited = shader + 'fn added()->f32{return helper();}\n';
    await change(shaderUri, edited);
    await expectPublish(shaderUri, 0);

    // Formatting a text with an #include gives no edit; without one, the
    // edit holds the unsaved function.
    const format = (docUri) => within(20000, connection.sendRequest(lsp.DocumentFormattingRequest.type, {
      textDocument: { uri: docUri }, options: { tabSize: 4, insertSpaces: true },
    }), 'formatting');
    assert.deepEqual(await format(shaderUri), []);
    const commonUri = fileUri('common.wgsl');
    await open(commonUri, common);
    await expectPublish(commonUri, 0);
    await expectPublish(shaderUri, 0);  // the document that includes it
    assert.deepEqual(await format(commonUri), []);  // LEVEL would be written as 1.0
    await change(commonUri, 'fn helper()->f32{return 2.0;}\nfn extra() {}\n');
    await expectPublish(commonUri, 0);
    await expectPublish(shaderUri, 0);
    const [edit] = await format(commonUri);
    assert.match(edit.newText, /fn extra\(\)/);

    // An unsaved break in the include reaches the shader.
    await change(commonUri, 'fn renamed() -> f32 { return 2.0; }\n');
    await expectPublish(commonUri, 0);
    const [missing] = await expectPublish(shaderUri, 1);
    assert.equal(missing.range.start.line, 1);

    // Closing the include clears its list; the shader reads it from disk.
    await connection.sendNotification(lsp.DidCloseTextDocumentNotification.type, { textDocument: { uri: commonUri } });
    await expectPublish(commonUri, 0);
    await expectPublish(shaderUri, 0);
    await connection.sendNotification(lsp.DidCloseTextDocumentNotification.type, { textDocument: { uri: shaderUri } });
    await expectPublish(shaderUri, 0);

    await within(20000, connection.sendRequest(lsp.ShutdownRequest.type), 'the shutdown response');
    await connection.sendNotification(lsp.ExitNotification.type);
    const code = await within(20000, exited, 'the server to exit');
    assert.equal(code, 0, server.stderr);
    assert.match(server.stderr, /trovik LSP server started/);
    console.log('node client session: ok');
  } finally {
    connection.dispose();
    if (child.exitCode === null) child.kill();
    fs.rmSync(root, { recursive: true, force: true });
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
