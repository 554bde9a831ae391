#!/usr/bin/python3
"""A mail relay for the tests: Debian's aiosmtpd on loopback, writing every accepted
message to DIR/N.eml and its envelope (sender, recipients, whether STARTTLS was used) to
DIR/N.env. It can refuse every message, or answer slowly, to show what the server does then.
Runs until it is terminated."""

import argparse
import asyncio
import os
import signal
import ssl
import threading
import time

from aiosmtpd.controller import Controller


class Keeper:
    def __init__(self, folder, refuse, delay):
        self.folder = folder
        self.refuse = refuse
        self.delay = delay
        self.count = 0
        self.lock = threading.Lock()

    async def handle_DATA(self, server, session, envelope):
        if self.delay:
            await asyncio.sleep(self.delay)
        if self.refuse:
            return self.refuse
        with self.lock:
            self.count += 1
            n = self.count
        base = os.path.join(self.folder, "%d" % n)
        with open(base + ".tmp", "wb") as f:
            f.write(envelope.original_content or envelope.content)
        with open(base + ".env", "w", encoding="utf-8") as f:
            f.write("from: %s\n" % envelope.mail_from)
            for rcpt in envelope.rcpt_tos:
                f.write("to: %s\n" % rcpt)
            f.write("tls: %s\n" % ("yes" if session.ssl else "no"))
        os.rename(base + ".tmp", base + ".eml")
        return "250 2.0.0 Tamam: kuyruga alindi"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--dir", required=True)
    parser.add_argument("--refuse", default="")
    parser.add_argument("--delay", type=float, default=0)
    parser.add_argument("--tls-cert", default="")
    parser.add_argument("--tls-key", default="")
    args = parser.parse_args()

    context = None
    if args.tls_cert:
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(args.tls_cert, args.tls_key)
    controller = Controller(Keeper(args.dir, args.refuse, args.delay), hostname="127.0.0.1", port=args.port,
                            tls_context=context, require_starttls=False, data_size_limit=8 * 1024 * 1024)
    controller.start()
    print("ready", flush=True)
    stop = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: stop.set())
    signal.signal(signal.SIGINT, lambda *_: stop.set())
    while not stop.is_set():
        time.sleep(0.1)
    controller.stop()


if __name__ == "__main__":
    main()
