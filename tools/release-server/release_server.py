#!/usr/bin/python3
"""A stand-in for the release server, for tests and the demo.

Serves, on a free loopback port, the release index "/pos/<version>/update.json"
of each version given, naming its installer "/pos/<version>/Tivra_<version>_x64-setup.exe"
and carrying that installer's minisign signature, made with a key pair of its
own (Debian's minisign) in the working folder. It prints one JSON line when it
is ready: {"base": "http://127.0.0.1:<port>/pos", "publicKey": "<base64 of the
public-key file>"}, the two values the recovery tool is pointed at.

Faults, to show that the tool refuses what it must:
  --fault other-key   the signature is made with another key than the one printed
  --fault legacy      the signature is minisign's legacy form (of the raw file)
  --fault tampered    the installer served differs from the one signed
"""

import argparse
import base64
import http.server
import json
import os
import subprocess
import sys


def make_key(folder, name):
    pub = os.path.join(folder, name + ".pub")
    key = os.path.join(folder, name + ".key")
    subprocess.run(["minisign", "-G", "-f", "-W", "-p", pub, "-s", key],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(pub, "rb") as f:
        return key, base64.b64encode(f.read()).decode()


def sign(secret, file, legacy):
    sig = file + ".minisig"
    command = ["minisign", "-S", "-s", secret, "-m", file, "-x", sig] + (["-l"] if legacy else [])
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(sig, "rb") as f:
        return base64.b64encode(f.read()).decode()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--folder", required=True, help="working folder for keys and installers")
    parser.add_argument("--version", action="append", required=True, help="a version to serve (repeatable)")
    parser.add_argument("--fault", choices=["other-key", "legacy", "tampered"])
    args = parser.parse_args()

    os.makedirs(args.folder, exist_ok=True)
    secret, public_key = make_key(args.folder, "release")
    signing_secret = make_key(args.folder, "other")[0] if args.fault == "other-key" else secret

    routes = {}
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), None)
    base = "http://127.0.0.1:%d/pos" % server.server_address[1]
    for version in args.version:
        name = "Tivra_%s_x64-setup.exe" % version
        installer = os.path.join(args.folder, name)
        body = ("#!/bin/sh\n# stand-in installer of Tivra %s\n" % version).encode()
        with open(installer, "wb") as f:
            f.write(body)
        signature = sign(signing_secret, installer, args.fault == "legacy")
        if args.fault == "tampered":
            body += b"# changed after signing\n"
        index = {"version": version,
                 "notes": "Tivra %s" % version,
                 "platforms": {"windows-x86_64": {"url": "%s/%s/%s" % (base, version, name),
                                                  "signature": signature}}}
        routes["/pos/%s/update.json" % version] = ("application/json", json.dumps(index).encode())
        routes["/pos/%s/%s" % (version, name)] = ("application/octet-stream", body)

    class Handler(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            route = routes.get(self.path)
            if route is None:
                self.send_error(404)
                return
            self.send_response(200)
            self.send_header("Content-Type", route[0])
            self.send_header("Content-Length", str(len(route[1])))
            self.end_headers()
            self.wfile.write(route[1])

        def log_message(self, *_):
            pass

    server.RequestHandlerClass = Handler
    print(json.dumps({"base": base, "publicKey": public_key}), flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    sys.exit(main())
