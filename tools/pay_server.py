#!/usr/bin/env python3
"""A local payment server for development and tests (standard library only).

HTTPS on 127.0.0.1 with a throwaway self-signed certificate made on first start (openssl).
It speaks the game's payment protocol: signed JSON order creation (PayPal and card routes),
signed order queries, and a payment page whose Pay and Cancel buttons lead to the "return"
and "cancel" addresses.

    python3 tools/pay_server.py --port 8443 --state-dir /tmp/qm-pay

prints "READY <port>" once it listens (also written to --port-file). Point the game at it with
QM_PAY_TEST_URL=https://127.0.0.1:<port> QM_PAY_IS_TEST=1 QM_HTTP_CA_FILE=<state-dir>/cert.pem.

The game's web page calls it from the browser: answers carry CORS headers for pages served from
this machine (http or https on 127.0.0.1, localhost or [::1], any port) and for each
--allow-origin, and the browser's preflight (OPTIONS) is answered for GET and POST with a
Content-Type header. Other pages get no such headers, so their browser keeps the answers from them.

Test switches (development only, under /_test/):
  GET /_test/mode?create=MODE&query=MODE[&times=N][&delay=S]
                                 MODE: ok refuse step slow nonjson drop missing wrongtype http500
                                 pending (queries only);
                                 times: how many answers misbehave before ok again (default all);
                                 delay: seconds a slow answer takes, 0 to 60 (default --slow-seconds)
  GET /_test/mode?autopay=1      the payment page presses Pay by itself after a moment
  GET /_test/pay?order_no=X      mark an order paid (as if paid on the page)
  GET /_test/fail?order_no=X     mark an order failed
  GET /_test/stats               counts and the last requests, as JSON
  GET /_test/reset               forget orders, nonces, counts and modes
"""

import argparse
import base64
import hashlib
import html
import json
import os
import random
import re
import string
import subprocess
import sys
import threading
import time
import ssl
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qsl, urlsplit

DEFAULT_KEY = os.environ.get("QM_PAY_APP_KEY", "QmDevKey0000Test")
DEFAULT_SECRET = os.environ.get("QM_PAY_APP_SECRET", "QmDevSecret00000000000000000Test")

PENDING, FAILED, PAID = 1, 2, 3
MAX_SKEW = 300  # seconds a time stamp may be off
MAX_BODY = 64 * 1024
MAX_NESTING = 32  # arrays and objects inside each other in a request body
MAX_DELAY = 60.0  # seconds a slow answer may be told to take
IO_TIMEOUT = 10.0  # seconds a client may take for its handshake, a request or reading an answer
# Pages the browser may let read the answers: the web build served on this machine.
LOOPBACK_ORIGIN = re.compile(r"^https?://(127\.0\.0\.1|localhost|\[::1\])(:[0-9]{1,5})?$")
CORS_METHODS = ("GET", "POST")
CORS_HEADERS = ("content-type",)
MODES = {"ok", "refuse", "step", "slow", "nonjson", "drop", "missing", "wrongtype", "http500", "pending"}

PAYPAL_MEMBERS = ["timestamp", "nonce", "app_key", "app_user_id", "app_order_id", "amount", "callback_url"]
CARD_MEMBERS = PAYPAL_MEMBERS[:6] + ["card_number", "country", "cvc", "year", "month", "first_name",
                                     "last_name", "email", "callback_url"]
QUERY_MEMBERS = ["timestamp", "nonce", "app_key", "app_user_id", "order_no"]


def sign(members, secret):
    base = ""
    for name in sorted(k for k in members if k != "signature"):
        base += base64.b64encode(name.encode()).decode()
        value = members[name]
        if value != "":
            base += base64.b64encode(value.encode()).decode()
        base += "&"
    base += secret
    return hashlib.md5(base.encode()).hexdigest()


def make_certificate(state_dir):
    cert = os.path.join(state_dir, "cert.pem")
    key = os.path.join(state_dir, "key.pem")
    if os.path.exists(cert) and os.path.exists(key):
        return cert, key
    os.makedirs(state_dir, exist_ok=True)
    subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                    "-nodes", "-keyout", key, "-out", cert, "-days", "30", "-subj", "/CN=127.0.0.1",
                    "-addext", "subjectAltName=IP:127.0.0.1",
                    "-addext", "basicConstraints=critical,CA:TRUE"],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.chmod(key, 0o600)
    return cert, key


class State:
    def __init__(self, key, secret):
        self.key, self.secret = key, secret
        self.lock = threading.Lock()
        self.reset()

    def reset(self):
        self.orders = {}  # order_no -> {"state", "amount", "route"}
        self.nonces = set()
        self.counts = {"create": 0, "create_paypal": 0, "create_card": 0, "query": 0, "rejected": 0}
        self.modes = {"create": ("ok", -1), "query": ("ok", -1)}
        self.last = {}  # kind -> last request (card numbers masked)
        self.next_order = 1000
        self.autopay = False  # the payment page presses Pay by itself (tests of the web view)


def nesting(text):
    """How deeply arrays and objects nest in a JSON text (brackets inside strings not counted)."""
    depth = deepest = 0
    in_string = escaped = False
    for ch in text:
        if in_string:
            if escaped:
                escaped = False
            elif ch == "\\":
                escaped = True
            elif ch == '"':
                in_string = False
        elif ch == '"':
            in_string = True
        elif ch in "[{":
            depth += 1
            deepest = max(deepest, depth)
        elif ch in "]}":
            depth -= 1
    return deepest


class BodyError(Exception):
    """A request body that is not read: answered with code and why, and the connection closed."""

    def __init__(self, code, why):
        super().__init__(why)
        self.code, self.why = code, why


class Handler(BaseHTTPRequestHandler):
    server_version = "QmPay/1"
    protocol_version = "HTTP/1.1"

    def setup(self):
        # The socket timeout bounds the handshake, each request and each answer: a client that
        # stalls loses its connection instead of holding a thread for ever.
        self.timeout = self.server.io_timeout
        super().setup()
        try:
            self.connection.do_handshake()
        except (OSError, ssl.SSLError):
            self.close_connection = True
            self.handshake_failed = True
        else:
            self.handshake_failed = False

    def handle(self):
        if not self.handshake_failed:
            super().handle()

    def headers_for_every_answer(self):
        """Headers sent with every answer (one place to add more)."""
        headers = {"Connection": "close"} if self.close_connection else {}
        return {**headers, **self.cors_headers()}

    def allowed_origin(self):
        """The request's Origin when its page may read the answers, else None."""
        origin = self.headers.get("Origin", "")
        if LOOPBACK_ORIGIN.match(origin) or origin in self.server.allowed_origins:
            return origin
        return None

    def cors_headers(self):
        origin = self.allowed_origin()
        # Vary: a cache must not hand one page's answer to another.
        return {"Access-Control-Allow-Origin": origin, "Vary": "Origin"} if origin else {}

    def do_OPTIONS(self):
        """The browser's preflight before a page's POST or a GET with a Content-Type header."""
        if self.body_or_refuse() is None:
            return
        method = self.headers.get("Access-Control-Request-Method", "")
        wanted = [h.strip().lower() for h in self.headers.get("Access-Control-Request-Headers", "").split(",")
                  if h.strip()]
        if not self.allowed_origin() or method not in CORS_METHODS or any(h not in CORS_HEADERS for h in wanted):
            self.send_json({"status": 0, "msg": "cross-origin request not allowed"}, code=403)
            return
        self.send_response(204)  # no body, and so no Content-Length either
        for k, v in {**self.headers_for_every_answer(), "Access-Control-Allow-Methods": ", ".join(CORS_METHODS),
                     "Access-Control-Allow-Headers": "Content-Type", "Access-Control-Max-Age": "600"}.items():
            self.send_header(k, v)
        self.end_headers()

    def log_message(self, fmt, *args):  # quiet: tests read /_test/stats instead
        if self.server.verbose:
            sys.stderr.write("pay_server: " + (fmt % args) + "\n")

    @property
    def st(self):
        return self.server.state

    def send_json(self, obj, code=200):
        self.send_raw(json.dumps(obj, separators=(",", ":")).encode(), "application/json", code)

    def send_raw(self, body, ctype, code=200, extra=None):
        self.send_response(code)
        self.send_header("Content-Type", ctype)
        self.send_header("Content-Length", str(len(body)))
        for k, v in {**self.headers_for_every_answer(), **(extra or {})}.items():
            self.send_header(k, v)
        self.end_headers()
        self.wfile.write(body)

    def refuse(self, why):
        with self.st.lock:
            self.st.counts["rejected"] += 1
        self.send_json({"status": 0, "msg": why})

    # The mode for this kind of answer; counts down a limited misbehaviour.
    def take_mode(self, kind):
        with self.st.lock:
            mode, times = self.st.modes[kind]
            if mode != "ok" and times > 0:
                times -= 1
                self.st.modes[kind] = ("ok", -1) if times == 0 else (mode, times)
            return mode

    # Answers for a misbehaving mode; True when the request has been dealt with.
    def misbehave(self, mode):
        if mode == "slow":
            time.sleep(self.server.slow_seconds)
            return False
        if mode == "drop":
            self.close_connection = True
            self.connection.shutdown(2)
            return True
        if mode == "nonjson":
            self.send_raw(b"<html>Service unavailable</html>", "text/html")
            return True
        if mode == "http500":
            self.send_json({"status": 0}, code=500)
            return True
        if mode == "refuse":
            self.refuse("refused by test switch")
            return True
        return False

    def check_signed(self, members, names):
        if not all(isinstance(members.get(n), str) for n in names + ["signature"]):
            return "missing or non-text member"
        if members["app_key"] != self.st.key:
            return "unknown app_key"
        try:
            skew = abs(time.time() - int(members["timestamp"]))
        except (ValueError, OverflowError):  # not a number, or too large to compare with the clock
            return "bad timestamp"
        if skew > MAX_SKEW:
            return "stale timestamp"
        if sign({k: v for k, v in members.items() if k != "signature"}, self.st.secret) != members["signature"]:
            return "bad signature"
        with self.st.lock:
            if members["nonce"] in self.st.nonces:
                return "replayed nonce"
            self.st.nonces.add(members["nonce"])
        return None

    def read_body(self):
        """The request's whole body (b"" without one). Raises BodyError for a body that is not
        read: what is left of it on the connection must never be taken for further requests."""
        if "Transfer-Encoding" in self.headers:
            raise BodyError(501, "only bodies with a Content-Length are taken")
        length = self.headers.get_all("Content-Length") or ["0"]
        if len(length) > 1 or not length[0].strip().isdigit():
            raise BodyError(400, "bad Content-Length")
        n = int(length[0])
        if n > MAX_BODY:
            raise BodyError(413, "body larger than %d bytes" % MAX_BODY)
        body = self.rfile.read(n)
        if len(body) != n:
            raise BodyError(400, "body shorter than its Content-Length")
        return body

    # Every request's body is read before it is answered, so that a kept-alive connection goes
    # on at the next request; one that cannot be read is refused and the connection closed.
    def body_or_refuse(self):
        try:
            return self.read_body()
        except BodyError as e:
            self.close_connection = True
            with self.st.lock:
                self.st.counts["rejected"] += 1
            self.send_json({"status": 0, "msg": e.why}, code=e.code)
            return None

    def do_POST(self):
        path = urlsplit(self.path).path
        if path not in ("/api/v1/payments/paypal", "/api/v1/payments/credit_card"):
            if self.body_or_refuse() is not None:
                self.send_json({"status": 0, "msg": "not found"}, code=404)
            return
        routes = {"/api/v1/payments/paypal": ("paypal", PAYPAL_MEMBERS),
                  "/api/v1/payments/credit_card": ("card", CARD_MEMBERS)}
        route, names = routes[path]
        body = self.body_or_refuse()
        if body is None:
            return
        with self.st.lock:
            self.st.counts["create"] += 1
            self.st.counts["create_" + route] += 1
        try:
            text = body.decode("utf-8")
        except UnicodeDecodeError:
            text = ""
        if nesting(text) > MAX_NESTING:
            self.refuse("body nests deeper than %d levels" % MAX_NESTING)
            return
        try:
            members = json.loads(text)
        except (json.JSONDecodeError, RecursionError):
            members = None
        if not isinstance(members, dict):
            with self.st.lock:
                self.st.last["create"] = {"path": path, "content_type": self.headers.get("Content-Type", "")}
            self.refuse("body is not a JSON object")
            return
        with self.st.lock:
            shown = dict(members)
            if isinstance(shown.get("card_number"), str):  # never keep a whole card number, even in a dev server
                shown["card_number"] = "*" * max(0, len(shown["card_number"]) - 4) + shown["card_number"][-4:]
            if isinstance(shown.get("cvc"), str):
                shown["cvc"] = "*" * len(shown["cvc"])
            self.st.last["create"] = {"path": path, "order": list(members.keys()), "members": shown,
                                      "content_type": self.headers.get("Content-Type", "")}
        mode = self.take_mode("create")
        if self.misbehave(mode):
            return
        why = self.check_signed(members, names)
        if why:
            self.refuse(why)
            return
        if route == "card" and not members["card_number"].isdigit():
            self.refuse("card declined")
            return
        if mode == "step":
            self.send_json({"status": 1, "data": {"step": "redirect", "order_no": "", "url": ""}})
            return
        with self.st.lock:
            self.st.next_order += 1
            order_no = "QM%d%04d" % (self.st.next_order, random.randrange(10000))
            self.st.orders[order_no] = {"state": PENDING, "amount": members["amount"], "route": route}
        url = "https://127.0.0.1:%d/pay/%s" % (self.server.server_address[1], order_no)
        if mode == "missing":
            self.send_json({"status": 1, "data": {"step": "webview"}})
        elif mode == "wrongtype":
            self.send_json({"status": 1, "data": {"step": "webview", "order_no": [order_no], "url": 7}})
        else:
            self.send_json({"status": 1, "data": {"step": "webview", "order_no": order_no, "url": url}})

    def do_GET(self):
        if self.body_or_refuse() is None:
            return
        parts = urlsplit(self.path)
        path = parts.path
        if path == "/api/v1/client/orders/query":
            self.query(parts.query)
        elif path.startswith("/_test/"):
            self.control(path[len("/_test/"):], dict(parse_qsl(parts.query, keep_blank_values=True)))
        elif path.startswith("/pay/"):
            self.page(path[len("/pay/"):])
        elif path in ("/return", "/cancel"):
            word = "Payment finished" if path == "/return" else "Payment cancelled"
            self.send_raw(("<!doctype html><title>%s</title><h1>%s</h1><p>You can close this window.</p>"
                           % (word, word)).encode(), "text/html; charset=utf-8")
        else:
            self.send_json({"status": 0, "msg": "not found"}, code=404)

    def query(self, raw):
        pairs = parse_qsl(raw, keep_blank_values=True)
        members = {}
        for k, v in pairs:
            if k in members:  # a value that smuggled in another member
                self.refuse("duplicate member " + k)
                return
            members[k] = v
        with self.st.lock:
            self.st.counts["query"] += 1
            self.st.last["query"] = {"raw": raw, "order": [k for k, _ in pairs]}
        mode = self.take_mode("query")
        if self.misbehave(mode):
            return
        why = self.check_signed(members, QUERY_MEMBERS)
        if why:
            self.refuse(why)
            return
        with self.st.lock:
            order = self.st.orders.get(members["order_no"])
            state = order["state"] if order else None
        if order is None:
            self.refuse("unknown order")
        elif mode == "missing":
            self.send_json({"status": 1, "data": {}})
        elif mode == "wrongtype":
            self.send_json({"status": 1, "data": {"status": "paid"}})
        elif mode == "pending":
            self.send_json({"status": 1, "data": {"status": PENDING}})
        else:
            # Alternate number and text forms: the game must read both alike.
            self.send_json({"status": "1" if state % 2 else 1, "data": {"status": state if state != PAID else "3"}})

    def page(self, rest):
        order_no, _, action = rest.partition("/")
        with self.st.lock:
            order = self.st.orders.get(order_no)
            if order and action == "confirm" and order["state"] == PENDING:
                order["state"] = PAID
        if order is None:
            self.send_raw(b"<!doctype html><h1>Unknown order</h1>", "text/html", 404)
            return
        if action == "confirm":
            self.send_raw(b"", "text/html", 302, {"Location": "/return?order_no=" + order_no})
            return
        if action == "cancel":
            self.send_raw(b"", "text/html", 302, {"Location": "/cancel?order_no=" + order_no})
            return
        safe = html.escape(order_no)
        amount = html.escape(str(order["amount"]))
        body = ("<!doctype html><meta charset=utf-8><title>Quillmar payment</title>"
                "<style>body{font-family:sans-serif;text-align:center;margin-top:3em}"
                "a{display:inline-block;margin:1em;padding:.8em 2em;border-radius:8px;color:#fff;"
                "text-decoration:none;font-size:1.3em}#pay{background:#2a7}#cancel{background:#a33}</style>"
                "<h1>Local test payment</h1><p>Order %s: $%s</p>"
                "<a id=pay href='/pay/%s/confirm'>Pay</a><a id=cancel href='/pay/%s/cancel'>Cancel</a>"
                % (safe, amount, safe, safe))
        if self.st.autopay:
            body += "<script>setTimeout(function(){document.getElementById('pay').click()},300)</script>"
        self.send_raw(body.encode(), "text/html; charset=utf-8")

    def control(self, what, args):
        st = self.st
        with st.lock:
            if what == "mode":
                try:
                    times = int(args.get("times", "-1"))
                    delay = float(args["delay"]) if "delay" in args else None
                except ValueError:
                    times = delay = None
                # NaN fails both comparisons, so it is refused with the rest.
                if times is None or times < -1 or (delay is not None and not 0 <= delay <= MAX_DELAY):
                    self.send_json({"status": 0, "msg": "times is a count (-1: all) and delay 0 to %g seconds"
                                    % MAX_DELAY}, code=400)
                    return
                unknown = [args[k] for k in ("create", "query") if k in args and args[k] not in MODES]
                if unknown:
                    self.send_json({"status": 0, "msg": "unknown mode " + unknown[0]}, code=400)
                    return
                if delay is not None:
                    self.server.slow_seconds = delay
                for kind in ("create", "query"):
                    if kind in args:
                        st.modes[kind] = (args[kind], times)
                if "autopay" in args:
                    st.autopay = args["autopay"] == "1"
                self.send_json({"status": 1})
            elif what in ("pay", "fail"):
                order = st.orders.get(args.get("order_no", ""))
                if order:
                    order["state"] = PAID if what == "pay" else FAILED
                self.send_json({"status": 1 if order else 0})
            elif what == "stats":
                self.send_json({"counts": st.counts, "orders": st.orders, "last": st.last})
            elif what == "reset":
                st.reset()
                self.server.slow_seconds = self.server.default_slow
                self.send_json({"status": 1})
            else:
                self.send_json({"status": 0}, code=404)


def watch_parent(parent):
    """Ends the process once its parent is gone (it is then adopted by another process)."""
    def watch():
        while os.getppid() == parent:
            time.sleep(0.2)
        os._exit(0)
    threading.Thread(target=watch, daemon=True).start()


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--port", type=int, default=8443, help="0 picks a free port")
    ap.add_argument("--state-dir", default=os.path.join(os.path.expanduser("~"), ".cache", "quillmar-pay"))
    ap.add_argument("--port-file", help="write the port here once listening")
    ap.add_argument("--slow-seconds", type=float, default=3.0)
    ap.add_argument("--max-seconds", type=float, default=0, help="exit after this long (0: never)")
    ap.add_argument("--io-timeout", type=float, default=IO_TIMEOUT,
                    help="seconds a client may take for its handshake, a request or an answer")
    ap.add_argument("--exit-with-parent", action="store_true",
                    help="end as soon as the process that started it is gone (tests)")
    ap.add_argument("--allow-origin", action="append", default=[], metavar="ORIGIN",
                    help="a page origin besides this machine's (scheme://host[:port]) that may call it")
    ap.add_argument("--verbose", action="store_true")
    args = ap.parse_args()

    cert, key = make_certificate(args.state_dir)
    server = ThreadingHTTPServer(("127.0.0.1", args.port), Handler)
    server.daemon_threads = True
    server.state = State(DEFAULT_KEY, DEFAULT_SECRET)
    server.slow_seconds = server.default_slow = args.slow_seconds
    server.verbose = args.verbose
    server.allowed_origins = set(args.allow_origin)
    server.io_timeout = args.io_timeout
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.load_cert_chain(cert, key)
    # The handshake happens in each request's thread, so a client that stalls or gives up on the
    # certificate never holds the accepting loop.
    server.socket = ctx.wrap_socket(server.socket, server_side=True, do_handshake_on_connect=False)
    server.handle_error = lambda request, client_address: None
    port = server.server_address[1]
    if args.port_file:
        tmp = args.port_file + ".tmp"
        with open(tmp, "w") as f:
            f.write(str(port))
        os.replace(tmp, args.port_file)
    print("READY %d" % port, flush=True)
    if args.max_seconds > 0:  # a test that dies cannot leave the server behind for long
        threading.Timer(args.max_seconds, server.shutdown).start()
    if args.exit_with_parent:
        watch_parent(os.getppid())
    try:
        server.serve_forever(poll_interval=0.2)
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
