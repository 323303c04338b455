"""A loopback SMTP server for the mail tests.

Listens on 127.0.0.1 (or on the loopback address given) on a free port, prints "READY <port>" once it accepts connections, and
appends one JSON line per event to the record file: each message received (envelope, headers,
decoded bodies, whether TLS was on, who logged in), each message refused, each AUTH command
(whether TLS was on), each "try again later" answer, the moment a stalled exchange begins, and
each message or DATA command whose answer is held.
Ends on SIGTERM, or by itself after --lifetime seconds so that no test can leave it behind.
"""

import argparse
import asyncio
import email
import email.policy
import json
import signal
import ssl

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword, syntax


def parse_arguments():
    parser = argparse.ArgumentParser()
    parser.add_argument("--record", required=True)
    parser.add_argument("--host", default="127.0.0.1", help="the loopback address to listen on")
    parser.add_argument("--port", type=int, default=0, help="0: any free port")
    parser.add_argument("--tls", choices=["none", "starttls", "implicit"], default="none")
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--login", help="USER:PASSWORD the server accepts; enables AUTH")
    parser.add_argument("--refuse-rcpt", action="append", default=[])
    parser.add_argument("--defer-rcpt", action="append", default=[],
                        help="answer RCPT of this address with 451, every time")
    parser.add_argument("--full-rcpt", action="append", default=[],
                        help="answer RCPT of this address with 452 (mailbox full), every time")
    parser.add_argument("--defer-rcpt-times", action="append", default=[],
                        help="ADDRESS=N: answer the first N RCPTs of this address with 451")
    parser.add_argument("--refuse-data", action="store_true")
    parser.add_argument("--stall-data", action="store_true")
    parser.add_argument("--drop-data", action="store_true", help="hang up instead of answering DATA")
    parser.add_argument("--hold-data", action="store_true",
                        help="hold the answer to each message, all of it and its final dot received, "
                             "until SIGUSR1; from then on answer at once")
    parser.add_argument("--hold-data-command", action="store_true",
                        help="hold the answer to each DATA command, its envelope answered, until SIGUSR1; "
                             "from then on answer at once")
    parser.add_argument("--defer-greetings", type=int, default=0,
                        help="greet this many connections with 421 and hang up")
    parser.add_argument("--defer-transactions", type=int, default=0,
                        help="answer every RCPT of this many transactions with 451")
    parser.add_argument("--defer-data", type=int, default=0,
                        help="answer this many messages with 452 once they have been sent")
    parser.add_argument("--defer-senders", type=int, default=0,
                        help="answer MAIL FROM of this many transactions with 451")
    parser.add_argument("--defer-data-commands", type=int, default=0,
                        help="answer the DATA command of this many transactions with 451")
    parser.add_argument("--lifetime", type=float, default=120.0)
    return parser.parse_args()


class Recorder:
    def __init__(self, path):
        self.path = path

    def write(self, entry):
        with open(self.path, "a", encoding="utf-8") as record:
            record.write(json.dumps(entry) + "\n")


def describe_message(raw):
    message = email.message_from_bytes(raw, policy=email.policy.default)
    parts = []
    for part in message.walk():
        if part.is_multipart():
            parts.append({"content_type": part.get_content_type()})
        else:
            parts.append({"content_type": part.get_content_type(),
                          "charset": part.get_content_charset(),
                          "encoding": part.get("Content-Transfer-Encoding", ""),
                          "body": part.get_content()})
    return {
        "headers": [[name, str(value)] for name, value in message.items()],
        "subject": str(message.get("Subject", "")),
        "parts": parts,
    }


class Handler:
    def __init__(self, options, recorder):
        self.options = options
        self.recorder = recorder
        # Counted down, not timed: a test waits for the answers it asked for, never for a while.
        self.greetings_to_defer = options.defer_greetings
        self.transactions_to_defer = options.defer_transactions
        self.messages_to_defer = options.defer_data
        self.senders_to_defer = options.defer_senders
        self.data_commands_to_defer = options.defer_data_commands
        self.answers_released = asyncio.Event()
        self.recipient_deferrals = {}
        for entry in options.defer_rcpt_times:
            address, _, times = entry.rpartition("=")
            self.recipient_deferrals[address] = int(times)

    def defer_greeting(self):
        if self.greetings_to_defer <= 0:
            return False
        self.greetings_to_defer -= 1
        self.recorder.write({"event": "deferred", "step": "greeting"})
        return True

    def defer_data_command(self):
        if self.data_commands_to_defer <= 0:
            return False
        self.data_commands_to_defer -= 1
        self.recorder.write({"event": "deferred", "step": "data command"})
        return True

    async def handle_MAIL(self, server, session, envelope, address, mail_options):
        if self.senders_to_defer > 0:
            self.senders_to_defer -= 1
            self.recorder.write({"event": "deferred", "step": "mail", "address": address})
            return "451 4.7.1 <%s>: Sender put off, try again later" % address
        envelope.mail_from = address
        envelope.mail_options.extend(mail_options)
        # The whole transaction is greylisted, as such servers do, or none of it.
        envelope.deferred = self.transactions_to_defer > 0
        if envelope.deferred:
            self.transactions_to_defer -= 1
        return "250 OK"

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if getattr(envelope, "deferred", False):
            self.recorder.write({"event": "deferred", "step": "rcpt", "address": address})
            return "451 4.7.1 <%s>: Greylisted, try again later" % address
        if self.recipient_deferrals.get(address, 0) > 0:
            self.recipient_deferrals[address] -= 1
            self.recorder.write({"event": "deferred", "step": "rcpt", "address": address})
            return "451 4.7.1 <%s>: Greylisted, try again later" % address
        if address in self.options.defer_rcpt:
            self.recorder.write({"event": "deferred", "step": "rcpt", "address": address})
            return "451 4.2.1 <%s>: Mailbox busy, try again later" % address
        if address in self.options.full_rcpt:
            self.recorder.write({"event": "deferred", "step": "rcpt", "address": address})
            return "452 4.2.2 <%s>: Mailbox full, try again later" % address
        if address in self.options.refuse_rcpt:
            self.recorder.write({"event": "rcpt refused", "address": address})
            return "550 5.1.1 <%s>: Recipient address rejected" % address
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        if self.options.stall_data:
            self.recorder.write({"event": "stalled"})
            await asyncio.sleep(3600)
        if self.options.hold_data and not self.answers_released.is_set():
            self.recorder.write({"event": "held"})
            await self.answers_released.wait()
        if self.options.drop_data:
            self.recorder.write({"event": "dropped"})
            server.transport.abort()
            return None
        if self.options.refuse_data:
            self.recorder.write({"event": "refused", "rcpt_tos": envelope.rcpt_tos})
            return "550 5.7.1 Message content rejected by policy"
        if self.messages_to_defer > 0:
            self.messages_to_defer -= 1
            self.recorder.write({"event": "deferred", "step": "data", "rcpt_tos": envelope.rcpt_tos})
            return "452 4.3.1 Insufficient system storage, try again later"
        raw = envelope.original_content or envelope.content
        entry = {
            "event": "message",
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "tls": server.transport.get_extra_info("ssl_object") is not None,
            "login": session.auth_data.login.decode() if session.authenticated and session.auth_data else None,
            "raw": raw.decode("utf-8", "replace"),
        }
        entry.update(describe_message(raw))
        self.recorder.write(entry)
        return "250 2.0.0 Message accepted for delivery"


class RecordingSMTP(SMTP):
    """Records every AUTH command, and whether the connection was encrypted then, before it
    is answered: a login the client should have withheld shows even when it fails."""

    def __init__(self, handler, recorder, **settings):
        self.recorder = recorder
        super().__init__(handler, **settings)

    async def _handle_client(self):
        if self.event_handler.defer_greeting():
            await self.push("421 4.3.2 fixture.test Service busy, try again later")
            self.transport.close()
            return
        await super()._handle_client()

    @syntax("DATA")
    async def smtp_DATA(self, arg):
        if self.envelope.rcpt_tos and self.event_handler.defer_data_command():
            await self.push("451 4.3.0 Not now, try again later")
            return
        handler = self.event_handler
        if handler.options.hold_data_command and not handler.answers_released.is_set():
            self.recorder.write({"event": "held data command"})
            await handler.answers_released.wait()
        await super().smtp_DATA(arg)

    @syntax("AUTH <mechanism>")
    async def smtp_AUTH(self, arg):
        self.recorder.write({"event": "auth",
                             "tls": self.transport.get_extra_info("ssl_object") is not None})
        return await super().smtp_AUTH(arg)


def make_authenticator(login):
    user, _, password = login.partition(":")

    def authenticate(server, session, envelope, mechanism, auth_data):
        accepted = (isinstance(auth_data, LoginPassword)
                    and auth_data.login.decode() == user and auth_data.password.decode() == password)
        if not accepted:
            return AuthResult(success=False, handled=False)
        return AuthResult(success=True, auth_data=auth_data)

    return authenticate


def tls_context(options):
    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(options.cert, options.key)
    return context


async def serve(options):
    recorder = Recorder(options.record)
    handler = Handler(options, recorder)
    settings = {"hostname": "fixture.test", "decode_data": False}
    if options.tls == "starttls":
        settings["tls_context"] = tls_context(options)
    if options.login:
        settings["authenticator"] = make_authenticator(options.login)
        # Over STARTTLS the login is offered only once the connection is protected.
        settings["auth_require_tls"] = options.tls == "starttls"
    loop = asyncio.get_running_loop()
    server = await loop.create_server(
        lambda: RecordingSMTP(handler, recorder, **settings), host=options.host, port=options.port,
        ssl=tls_context(options) if options.tls == "implicit" else None)
    stop = asyncio.Event()
    loop.add_signal_handler(signal.SIGTERM, stop.set)
    loop.add_signal_handler(signal.SIGINT, stop.set)
    loop.add_signal_handler(signal.SIGUSR1, handler.answers_released.set)
    print("READY %d" % server.sockets[0].getsockname()[1], flush=True)
    try:
        await asyncio.wait_for(stop.wait(), timeout=options.lifetime)
    except asyncio.TimeoutError:
        pass
    server.close()


if __name__ == "__main__":
    asyncio.run(serve(parse_arguments()))
