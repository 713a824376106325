#!/usr/bin/env python3
"""The local payment server against clients that misbehave: bodies past the limit, deep JSON,
bad test switches, and clients that stall before, during or after the handshake; and the CORS
answers that let the game's web page on this machine, and no other page, read what it says."""

import json
import os
import socket
import ssl
import subprocess
import sys
import tempfile
import time
import unittest

TOOLS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools")
sys.path.insert(0, TOOLS)
import pay_server  # noqa: E402  (the signing and limits the server itself uses)

IO_TIMEOUT = 1.0


class Server:
    def __init__(self, extra_args=()):
        self.dir = tempfile.TemporaryDirectory(prefix="qm-paytest-")
        port_file = os.path.join(self.dir.name, "port")
        self.proc = subprocess.Popen(
            [sys.executable, os.path.join(TOOLS, "pay_server.py"), "--port", "0", "--state-dir", self.dir.name,
             "--port-file", port_file, "--io-timeout", str(IO_TIMEOUT), "--max-seconds", "300",
             "--exit-with-parent", *extra_args], stdout=subprocess.DEVNULL)
        for _ in range(500):
            if os.path.exists(port_file):
                with open(port_file) as f:
                    self.port = int(f.read())
                break
            if self.proc.poll() is not None:
                raise RuntimeError("pay server exited")
            time.sleep(0.02)
        else:
            raise RuntimeError("pay server did not start")
        self.ctx = ssl.create_default_context(cafile=os.path.join(self.dir.name, "cert.pem"))

    def close(self):
        self.proc.kill()
        self.proc.wait()
        self.dir.cleanup()

    def connect(self):
        raw = socket.create_connection(("127.0.0.1", self.port), timeout=10)
        return self.ctx.wrap_socket(raw, server_hostname="127.0.0.1")

    def get(self, path):
        return self.ask("GET", path)

    def ask(self, method, path, headers=(), body=b""):
        """One request on a connection of its own; its (code, headers, body)."""
        head = "%s %s HTTP/1.1\r\nHost: x\r\nConnection: close\r\n" % (method, path)
        head += "".join("%s: %s\r\n" % h for h in headers)
        if body:
            head += "Content-Length: %d\r\n" % len(body)
        with self.connect() as s:
            s.sendall(head.encode() + b"\r\n" + body)
            return read_answers(s)[0]


def read_all(s):
    data = b""
    while True:
        try:
            chunk = s.recv(65536)
        except (ConnectionResetError, ssl.SSLError):
            break
        if not chunk:
            break
        data += chunk
    return data


def split_answers(data):
    """Every HTTP answer in data, as (code, headers, body)."""
    answers = []
    while data:
        head, sep, rest = data.partition(b"\r\n\r\n")
        if not sep:
            break
        lines = head.decode("latin-1").split("\r\n")
        headers = dict(line.split(": ", 1) for line in lines[1:])
        n = int(headers.get("Content-Length", "0"))
        answers.append((int(lines[0].split()[1]), headers, rest[:n]))
        data = rest[n:]
    return answers


def read_one(s):
    """One whole answer from a kept-alive connection."""
    data = b""
    while True:
        head, sep, rest = data.partition(b"\r\n\r\n")
        if sep:
            answers = split_answers(data)
            if answers and len(answers[0][2]) == int(answers[0][1].get("Content-Length", "0")):
                return answers[0]
        chunk = s.recv(65536)
        if not chunk:
            raise ConnectionError("closed before a whole answer")
        data += chunk


def read_answers(s):
    return split_answers(read_all(s))


def signed_order():
    members = {"timestamp": str(int(time.time())), "nonce": os.urandom(8).hex(), "app_key": pay_server.DEFAULT_KEY,
               "app_user_id": "7", "app_order_id": "a1", "amount": "4.99", "callback_url": "https://x/cb"}
    members["signature"] = pay_server.sign(members, pay_server.DEFAULT_SECRET)
    return json.dumps(members).encode()


def post(path, body, extra=b""):
    return (b"POST " + path.encode() + b" HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n" + extra +
            b"Content-Length: " + str(len(body)).encode() + b"\r\n\r\n" + body)


class PayServerTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = Server()

    @classmethod
    def tearDownClass(cls):
        cls.server.close()

    def setUp(self):
        self.server.get("/_test/reset")

    def stats(self):
        return json.loads(self.server.get("/_test/stats")[2])

    def test_a_body_past_the_limit_is_refused_and_its_connection_closed(self):
        with self.server.connect() as s:
            s.sendall(post("/api/v1/payments/paypal", signed_order()))
            order = json.loads(read_one(s)[2])["data"]["order_no"]
            # The body's first bytes are a request of their own: it must never run.
            smuggled = ("GET /_test/pay?order_no=%s HTTP/1.1\r\nHost: x\r\n\r\n" % order).encode()
            body = smuggled + b" " * (70000 - len(smuggled))
            s.sendall(b"POST /api/v1/payments/paypal HTTP/1.1\r\nHost: x\r\nContent-Length: 70000\r\n\r\n")
            try:
                s.sendall(body)
            except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
                pass  # closed while the rest was on its way: as it should be
            answers = read_answers(s)
        self.assertEqual(len(answers), 1, answers)
        code, headers, text = answers[0]
        self.assertEqual(code, 413)
        self.assertEqual(headers.get("Connection"), "close")
        self.assertEqual(json.loads(text)["status"], 0)
        self.assertEqual(self.stats()["orders"][order]["state"], pay_server.PENDING)

    def test_bodies_that_cannot_be_read_are_refused(self):
        cases = [
            (b"Content-Length: -5\r\n", 400),
            (b"Content-Length: 12abc\r\n", 400),
            (b"Content-Length: 1\r\nContent-Length: 2\r\n", 400),
            (b"Transfer-Encoding: chunked\r\n", 501),
        ]
        for headers, code in cases:
            with self.subTest(headers=headers), self.server.connect() as s:
                s.sendall(b"POST /api/v1/payments/paypal HTTP/1.1\r\nHost: x\r\n" + headers +
                          b"\r\n0\r\n\r\nGET /_test/reset HTTP/1.1\r\nHost: x\r\n\r\n")
                answers = read_answers(s)
                self.assertEqual([a[0] for a in answers], [code])

    def test_a_get_with_a_body_does_not_leave_it_to_be_read_as_a_request(self):
        smuggled = b"GET /_test/mode?autopay=1 HTTP/1.1\r\nHost: x\r\n\r\n"
        with self.server.connect() as s:
            s.sendall(b"GET /_test/stats HTTP/1.1\r\nHost: x\r\nContent-Length: " + str(len(smuggled)).encode() +
                      b"\r\n\r\n" + smuggled + b"GET /_test/stats HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n")
            answers = read_answers(s)
        self.assertEqual([a[0] for a in answers], [200, 200])
        self.assertIn("counts", json.loads(answers[1][2]))

    def test_deep_nesting_is_answered_with_a_refusal_and_the_connection_goes_on(self):
        for body in (b"[" * 30000 + b"]" * 30000, b'{"a":' * 5000 + b"1" + b"}" * 5000,
                     b'[' * 40 + b'"]]]"' + b']' * 40):
            with self.subTest(body=body[:12]), self.server.connect() as s:
                s.sendall(post("/api/v1/payments/paypal", body) +
                          b"GET /_test/stats HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n")
                answers = read_answers(s)
                self.assertEqual(len(answers), 2, answers)
                self.assertEqual(answers[0][0], 200)
                refusal = json.loads(answers[0][2])
                self.assertEqual(refusal["status"], 0)
                self.assertIn("nests deeper", refusal["msg"])
        # Brackets inside strings are text, not nesting.
        self.assertEqual(pay_server.nesting('{"a":"[[[[{{{{"}'), 1)
        self.assertEqual(pay_server.nesting('["\\"[[[",[[1]]]'), 3)

    def test_bad_delays_and_counts_are_refused_and_change_nothing(self):
        for query in ("delay=-1", "delay=nan", "delay=inf", "delay=1e9", "delay=soon", "times=-3", "times=x",
                      "create=sideways"):
            with self.subTest(query=query):
                code, _, text = self.server.get("/_test/mode?create=slow&" + query
                                                if not query.startswith("create") else "/_test/mode?" + query)
                self.assertEqual(code, 400)
                self.assertEqual(json.loads(text)["status"], 0)
        # Nothing was taken: an order is still answered at once.
        with self.server.connect() as s:
            s.sendall(post("/api/v1/payments/paypal", signed_order(), b"Connection: close\r\n"))
            start = time.monotonic()
            answers = read_answers(s)
        self.assertLess(time.monotonic() - start, 2)
        self.assertEqual(json.loads(answers[0][2])["status"], 1)
        code, _, _ = self.server.get("/_test/mode?create=slow&times=1&delay=0.2")
        self.assertEqual(code, 200)

    def test_a_client_that_stalls_loses_its_connection(self):
        def tcp_only():
            return socket.create_connection(("127.0.0.1", self.server.port), timeout=10)

        def half_request():
            s = self.server.connect()
            s.sendall(b"GET /_test/stats HTTP/1.1\r\nHost:")
            return s

        def half_body():
            s = self.server.connect()
            s.sendall(b"POST /api/v1/payments/paypal HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\n{")
            return s

        for name, open_stalled in (("no handshake", tcp_only), ("half a request", half_request),
                                   ("half a body", half_body)):
            with self.subTest(name):
                s = open_stalled()
                start = time.monotonic()
                read_all(s)  # returns once the server closes the connection
                took = time.monotonic() - start
                s.close()
                self.assertLess(took, IO_TIMEOUT + 3)


# Origins whose pages may read the answers: the web build served on this machine.
ALLOWED_ORIGINS = ["http://127.0.0.1:8080", "https://127.0.0.1", "http://localhost:9000", "http://[::1]:8080"]
# Lookalikes and others: their pages get no CORS header, so their browser hides the answers.
REFUSED_ORIGINS = ["http://example.test", "http://127.0.0.1.example.test", "http://localhost.example.test:8080",
                   "http://127.0.0.1:8080/", "http://127.0.0.1:8080 http://example.test", "null", "file://",
                   "http://127.0.0.2:8080"]


class CorsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = Server(["--allow-origin", "https://play.example.test"])

    @classmethod
    def tearDownClass(cls):
        cls.server.close()

    def preflight(self, origin, method="POST", wanted="content-type"):
        headers = [("Origin", origin), ("Access-Control-Request-Method", method)]
        if wanted:
            headers.append(("Access-Control-Request-Headers", wanted))
        return self.server.ask("OPTIONS", "/api/v1/payments/paypal", headers)

    def test_pages_of_this_machine_and_the_named_origin_read_the_answers_and_no_other(self):
        for origin in ALLOWED_ORIGINS + ["https://play.example.test"] + REFUSED_ORIGINS:
            allowed = origin not in REFUSED_ORIGINS
            with self.subTest(origin=origin):
                code, headers, _ = self.server.ask("GET", "/api/v1/client/orders/query?order_no=x",
                                                   [("Origin", origin), ("Content-Type", "application/json")])
                self.assertEqual(code, 200)
                self.assertEqual(headers.get("Access-Control-Allow-Origin"), origin if allowed else None)
                if allowed:
                    self.assertEqual(headers.get("Vary"), "Origin")
                    code, headers, text = self.server.ask("POST", "/api/v1/payments/paypal",
                                                          [("Origin", origin), ("Content-Type", "application/json")],
                                                          signed_order())
                    self.assertEqual(headers.get("Access-Control-Allow-Origin"), origin)
                    self.assertEqual(json.loads(text)["status"], 1)
        # Without an Origin (the desktop game, curl) nothing changes.
        _, headers, _ = self.server.get("/api/v1/client/orders/query?order_no=x")
        self.assertNotIn("Access-Control-Allow-Origin", headers)

    def test_the_preflight_allows_what_the_page_sends_and_refuses_the_rest(self):
        cases = [
            ("http://127.0.0.1:8080", "POST", "content-type", 204),
            ("http://localhost:9000", "GET", "Content-Type", 204),
            ("http://127.0.0.1:8080", "POST", "", 204),
            ("http://example.test", "POST", "content-type", 403),
            ("http://127.0.0.1:8080", "DELETE", "content-type", 403),
            ("http://127.0.0.1:8080", "POST", "content-type, x-secret", 403),
        ]
        for origin, method, wanted, code in cases:
            with self.subTest(origin=origin, method=method, wanted=wanted):
                got, headers, body = self.preflight(origin, method, wanted)
                self.assertEqual(got, code)
                if code == 204:
                    self.assertEqual(headers.get("Access-Control-Allow-Origin"), origin)
                    self.assertEqual(headers.get("Access-Control-Allow-Methods"), "GET, POST")
                    self.assertEqual(headers.get("Access-Control-Allow-Headers"), "Content-Type")
                    self.assertNotIn("Content-Length", headers)
                    self.assertEqual(body, b"")
                else:
                    self.assertEqual(json.loads(body)["status"], 0)


if __name__ == "__main__":
    unittest.main()
