#!/usr/bin/env python3
"""Sends, over and over on one connection at a time, a POST whose body is a million one-byte
chunks, until SECONDS have passed. Prints how many bodies went out and the envelope codes."""
import json, socket, sys, time

port, seconds, time_header, sign = int(sys.argv[1]), float(sys.argv[2]), sys.argv[3], sys.argv[4]
head = ("POST /api/auth/login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
        f"time: {time_header}\r\nsign: {sign}\r\nTransfer-Encoding: chunked\r\n\r\n").encode()
batch = b"1\r\nx\r\n" * 10000
end = time.monotonic() + seconds
sent, codes = 0, {}
while time.monotonic() < end:
    with socket.create_connection(("127.0.0.1", port)) as s:
        s.sendall(head)
        try:
            for _ in range(100):
                s.sendall(batch)
            s.sendall(b"0\r\n\r\n")
        except OSError:
            pass  # cut by the server: read its answer
        reply = b""
        while True:
            try:
                piece = s.recv(65536)
            except OSError:
                break
            if not piece:
                break
            reply += piece
            if b"\r\n\r\n" in reply:
                head_end = reply.index(b"\r\n\r\n") + 4
                length = int(reply.split(b"Content-Length: ")[1].split(b"\r\n")[0])
                if len(reply) >= head_end + length:
                    break
        sent += 1
        try:
            code = json.loads(reply[reply.index(b"\r\n\r\n") + 4:])["code"]
        except Exception:
            code = "no reply"
        codes[code] = codes.get(code, 0) + 1
print(f"chunked bodies: {sent} sent, replies {codes}")
