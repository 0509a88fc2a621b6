"""A small client of Firefox's Marionette protocol, enough to drive the page as WebDriver does.

Firefox started with --marionette listens on a TCP port for packets of the form
LENGTH:JSON, LENGTH the count of the JSON's bytes in decimal. The first packet is the server's
greeting; then each command is [0, id, name, params] and its answer [1, id, error, result], error
null or {"error", "message", "stacktrace"}. The commands are WebDriver's, named "WebDriver:..."
(WebDriver:Navigate, WebDriver:ExecuteScript, WebDriver:PerformActions, ...), with WebDriver's
parameters and results, elements included ({ELEMENT_KEY: id}).
"""

import json
import socket

ELEMENT_KEY = "element-6066-11e4-a52e-4f735466cecf"


class MarionetteError(Exception):
    """An error the server answered with: its WebDriver error code, message and stack."""

    def __init__(self, command, error):
        self.code = error.get("error", "")
        super().__init__(f"{command}: {self.code}: {error.get('message', '')}\n"
                         f"{error.get('stacktrace', '')}".rstrip())


class Marionette:
    """One connection to a Firefox's Marionette server, and one WebDriver session over it."""

    def __init__(self, port, host="127.0.0.1", timeout=300):
        self.sock = socket.create_connection((host, port), timeout=timeout)
        self.buffer = b""
        self.next_id = 1
        greeting = self.receive()
        if greeting.get("marionetteProtocol") != 3:
            raise ConnectionError(f"not a Marionette server of protocol 3: {greeting}")

    def close(self):
        self.sock.close()

    def send(self, packet):
        data = json.dumps(packet, separators=(",", ":")).encode("utf-8")
        self.sock.sendall(str(len(data)).encode("ascii") + b":" + data)

    def receive(self):
        while b":" not in self.buffer:
            self.read_more()
        length, _, self.buffer = self.buffer.partition(b":")
        size = int(length)
        while len(self.buffer) < size:
            self.read_more()
        data, self.buffer = self.buffer[:size], self.buffer[size:]
        return json.loads(data.decode("utf-8"))

    def read_more(self):
        chunk = self.sock.recv(1 << 16)
        if not chunk:
            raise ConnectionError("the Marionette server closed the connection")
        self.buffer += chunk

    def command(self, name, params=None):
        """Sends one command and gives its result (the whole result object)."""
        message_id = self.next_id
        self.next_id += 1
        self.send([0, message_id, name, params or {}])
        while True:
            kind, answered, error, result = self.receive()
            if kind == 1 and answered == message_id:
                break
        if error:
            raise MarionetteError(name, error)
        return result

    def value(self, name, params=None):
        """A command whose result is WebDriver's {"value": ...}: the value."""
        result = self.command(name, params)
        return result.get("value") if isinstance(result, dict) else result
