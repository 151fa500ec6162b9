#!/usr/bin/env python3
"""A language server for the tests: speaks the protocol's framing on its
standard input and output, keeps each opened document's text by applying
the changes it is sent (ranges in UTF-16 units), and answers from a table.

    fake_server.py TABLE.json

The table (all keys optional):
  log          file that gets one JSON line per message received, and
               "start" when the server starts
  textDir      folder where each document's text is written after each change
  completion   labels answered to "textDocument/completion"
  lateFirst    labels answered to the first completion request, which is held
               until the second one comes and then answered before it
  documentSymbol  the answer to "textDocument/documentSymbol", as it is sent;
               without it the server does not offer documentSymbol
  lateSymbols  the answer to the first documentSymbol request, which is held
               until the next change of a document comes
  crashOn      a text that makes the server exit with status 3 when a
               document has it
  crashOnce    a file: crashOn only crashes while this file is missing, and
               the crash creates it
Diagnostics: every "ERROR" in a text is an error, every "WARN" a warning.
"""
import json
import os
import sys

table = json.load(open(sys.argv[1])) if len(sys.argv) > 1 else {}
texts = {}
held = []


def log(entry):
    if "log" in table:
        with open(table["log"], "a") as f:
            f.write(json.dumps(entry) + "\n")


def send(message):
    message["jsonrpc"] = "2.0"
    body = json.dumps(message).encode()
    sys.stdout.buffer.write(b"Content-Length: %d\r\n\r\n" % len(body) + body)
    sys.stdout.buffer.flush()


def read():
    length = None
    while True:
        line = sys.stdin.buffer.readline()
        if not line:
            return None
        line = line.strip()
        if not line:
            break
        name, _, value = line.partition(b":")
        if name.lower() == b"content-length":
            length = int(value)
    return json.loads(sys.stdin.buffer.read(length))


def units(text):
    return text.encode("utf-16-le")


def offset(data, line, character):
    """The byte offset of a position in UTF-16 bytes."""
    text = data.decode("utf-16-le")
    lines = text.split("\n")
    before = "\n".join(lines[:line])
    if line > 0:
        before += "\n"
    start = len(units(before))
    line_units = len(units(lines[line])) // 2 if line < len(lines) else 0
    return start + 2 * min(character, line_units)


def position(data, byte):
    text = data[:byte].decode("utf-16-le")
    line = text.count("\n")
    last = text.rsplit("\n", 1)[-1]
    return {"line": line, "character": len(units(last)) // 2}


def changed(uri):
    data = texts[uri]
    text = data.decode("utf-16-le")
    if "textDir" in table:
        name = os.path.join(table["textDir"], os.path.basename(uri))
        with open(name, "w", encoding="utf-8") as f:
            f.write(text)
    if "crashOn" in table and table["crashOn"] in text:
        once = table.get("crashOnce")
        if not once or not os.path.exists(once):
            if once:
                open(once, "w").close()
            sys.exit(3)
    diagnostics = []
    for word, severity in (("ERROR", 1), ("WARN", 2)):
        at = 0
        needle = units(word)
        while True:
            at = data.find(needle, at)
            if at < 0:
                break
            if at % 2 == 0:
                diagnostics.append({
                    "range": {"start": position(data, at), "end": position(data, at + len(needle))},
                    "severity": severity, "source": "fake", "message": "found " + word})
            at += 2
    send({"method": "textDocument/publishDiagnostics", "params": {"uri": uri, "diagnostics": diagnostics}})


def items(labels):
    return {"isIncomplete": False,
            "items": [{"label": label + "(int x)", "insertText": label, "detail": "int"} for label in labels]}


log("start")
completions = 0
symbolRequests = 0
heldSymbols = []
while True:
    message = read()
    if message is None:
        break
    log(message)
    method = message.get("method")
    params = message.get("params", {})
    if method == "initialize":
        send({"id": message["id"], "result": {"capabilities": {
            "textDocumentSync": 2, "completionProvider": {"triggerCharacters": ["."]},
            "hoverProvider": True, "definitionProvider": True,
            "documentSymbolProvider": "documentSymbol" in table}}})
    elif method == "textDocument/didOpen":
        document = params["textDocument"]
        texts[document["uri"]] = units(document["text"])
        changed(document["uri"])
    elif method == "textDocument/didChange":
        uri = params["textDocument"]["uri"]
        for change in params["contentChanges"]:
            data = texts[uri]
            if "range" in change:
                start = offset(data, change["range"]["start"]["line"], change["range"]["start"]["character"])
                end = offset(data, change["range"]["end"]["line"], change["range"]["end"]["character"])
                texts[uri] = data[:start] + units(change["text"]) + data[end:]
            else:
                texts[uri] = units(change["text"])
        changed(uri)
        for old in heldSymbols:
            send({"id": old, "result": table["lateSymbols"]})
        heldSymbols = []
    elif method == "textDocument/didClose":
        texts.pop(params["textDocument"]["uri"], None)
    elif method == "textDocument/completion":
        completions += 1
        if completions == 1 and "lateFirst" in table:
            held.append(message["id"])
            continue
        for old in held:
            send({"id": old, "result": items(table["lateFirst"])})
        held = []
        send({"id": message["id"], "result": items(table.get("completion", []))})
    elif method == "textDocument/documentSymbol":
        symbolRequests += 1
        if symbolRequests == 1 and "lateSymbols" in table:
            heldSymbols.append(message["id"])
            continue
        send({"id": message["id"], "result": table.get("documentSymbol")})
    elif method == "textDocument/hover":
        send({"id": message["id"], "result": {"contents": {"kind": "plaintext", "value": "int answer"}}})
    elif method == "textDocument/definition":
        send({"id": message["id"], "result": []})
    elif method == "shutdown":
        send({"id": message["id"], "result": None})
    elif method == "exit":
        sys.exit(0)
    elif "id" in message:
        send({"id": message["id"], "result": None})
