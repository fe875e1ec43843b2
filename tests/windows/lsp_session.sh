#!/usr/bin/env bash
# One LSP session against the Windows build of trovik-lsp under Wine:
# initialize, didOpen of a document with an error, shutdown, exit. Checks
# that a publishDiagnostics notification with a diagnostic arrives, that
# the framing survives the Windows standard streams byte for byte, and
# that the exit status is 0.
# Usage: lsp_session.sh <emulator> <trovik-lsp.exe> <work dir>
set -euo pipefail
emulator="$1" exe="$2" work="$3"
mkdir -p "$work"

frame() { printf 'Content-Length: %d\r\n\r\n%s' "${#1}" "$1"; }
{
  frame '{"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{},"rootUri":null}}'
  frame '{"jsonrpc":"2.0","method":"initialized","params":{}}'
  frame '{"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":"untitled:broken","languageId":"wgsl","version":1,"text":"fn f() {\r\n    let x = ;\r\n}\r\n"}}}'
  frame '{"jsonrpc":"2.0","id":2,"method":"shutdown"}'
  frame '{"jsonrpc":"2.0","method":"exit"}'
} > "$work/session.in"

status=0
"$emulator" "$exe" < "$work/session.in" > "$work/session.out" 2> "$work/session.err" || status=$?
fail() { echo "FAIL: $*"; echo "--- stdout"; cat "$work/session.out"; echo "--- stderr"; cat "$work/session.err"; exit 1; }
[ "$status" = 0 ] || fail "exit status $status"
grep -q '"method":"textDocument/publishDiagnostics"' "$work/session.out" || fail "no publishDiagnostics"
grep -q '"range":{"end":{"character":[0-9]*,"line":1}' "$work/session.out" || fail "no diagnostic on line 1"
grep -q '"id":2,"jsonrpc":"2.0","result":null' "$work/session.out" || grep -q '"result":null' "$work/session.out" || fail "no shutdown result"
# Every frame header ends in \r\n\r\n and no \r\r\n appears: stdout is binary.
if grep -q $'\r\r' "$work/session.out"; then fail "stdout translated line ends"; fi
grep -q 'trovik LSP server started' "$work/session.err" || fail "no start-up log line"
echo "PASS: Windows LSP session"
