#!/usr/bin/env python3
"""An independent reader and writer of the ".zeks" format, written from
doc/zeks-format.md alone with PyNaCl, to check that the document is complete and that
the program follows it.

    zeks_reference.py decode FILE CODE_FILE OUT_FILE
    zeks_reference.py encode TEXT_FILE CODE_FILE OUT_FILE [--passes N] [--memory BYTES]
                             [--chunk-size N] [--encoding ID]

CODE_FILE holds the code text as Windows-1251 bytes. decode writes the text and prints
the encoding id; a refusal prints its reason and exits with status 1.
"""

import argparse
import hmac
import struct
import sys
import zlib

import nacl.bindings as sodium
import nacl.encoding
import nacl.hash
import nacl.pwhash
import nacl.utils

MAGIC = b"ZEKS\r\n\x1a\n"
VERSION = 1
HEADER_LENGTH = 104
CONTEXT = b"ScrvZeks"
ABYTES = 17
TAG_MESSAGE = 0
TAG_FINAL = 3


class Refused(Exception):
    pass


def password_of(code_bytes):
    password = bytes(b for b in code_bytes[:13000] if b not in (0x20, 0x0D, 0x0A))
    if len(password) < 30:
        raise Refused("code text too short")
    return password


def keys_of(password, salt, passes, memory):
    master = nacl.pwhash.argon2id.kdf(32, password, salt, opslimit=passes, memlimit=memory,
                                      encoder=nacl.encoding.RawEncoder)

    def subkey(subkey_id):
        return nacl.hash.blake2b(b"", digest_size=32, key=master,
                                 salt=struct.pack("<Q", subkey_id) + bytes(8),
                                 person=CONTEXT + bytes(8), encoder=nacl.encoding.RawEncoder)

    return subkey(1), subkey(2)


def mac_of(data, header_key):
    return nacl.hash.blake2b(data, digest_size=32, key=header_key, encoder=nacl.encoding.RawEncoder)


def decode(data, code_bytes):
    if len(data) < 8 or data[:8] != MAGIC:
        raise Refused("not a .zeks file")
    if len(data) < 11:
        raise Refused("cut file")
    (length,) = struct.unpack_from("<H", data, 9)
    if length < 15 or length > 4096:
        raise Refused("damaged header")
    if len(data) < length:
        raise Refused("cut file")
    header = data[:length]
    if zlib.crc32(header[:-4]) != struct.unpack_from("<I", header, length - 4)[0]:
        raise Refused("damaged header")
    version = header[8]
    if version > VERSION:
        raise Refused("newer version")
    if version < VERSION or length != HEADER_LENGTH:
        raise Refused("damaged header")
    passes, memory = struct.unpack_from("<IQ", header, 11)
    salt = header[23:39]
    (chunk_size,) = struct.unpack_from("<I", header, 39)
    encoding = header[43]
    stream_header = header[44:68]
    if passes < 1 or memory < 8192 or memory % 1024 or not 1 <= chunk_size <= 65536 or encoding not in (1, 2, 3, 4):
        raise Refused("damaged header")
    if passes > 10 or memory > 1 << 30:
        raise Refused("parameters over the caps")
    header_key, body_key = keys_of(password_of(code_bytes), salt, passes, memory)
    if not hmac.compare_digest(mac_of(header[:68], header_key), header[68:100]):
        raise Refused("wrong code")

    state = sodium.crypto_secretstream_xchacha20poly1305_state()
    sodium.crypto_secretstream_xchacha20poly1305_init_pull(state, stream_header, body_key)
    text = bytearray()
    position = length
    number = 0
    while True:
        number += 1
        if len(data) < position + 4:
            raise Refused("cut file")
        length_bytes = data[position:position + 4]
        (cipher_length,) = struct.unpack("<I", length_bytes)
        if cipher_length < ABYTES or cipher_length > chunk_size + ABYTES:
            raise Refused(f"damaged chunk {number} at {position}")
        if len(data) < position + 4 + cipher_length:
            raise Refused("cut file")
        cipher = data[position + 4:position + 4 + cipher_length]
        try:
            plain, tag = sodium.crypto_secretstream_xchacha20poly1305_pull(state, cipher, length_bytes)
        except Exception:
            raise Refused(f"damaged chunk {number} at {position}")
        if tag not in (TAG_MESSAGE, TAG_FINAL):
            raise Refused(f"damaged chunk {number} at {position}")
        position += 4 + cipher_length
        text += plain
        if tag == TAG_FINAL:
            if position != len(data):
                raise Refused("bytes after the end")
            return bytes(text), encoding


def encode(text, code_bytes, passes, memory, chunk_size, encoding):
    salt = nacl.utils.random(16)
    header_key, body_key = keys_of(password_of(code_bytes), salt, passes, memory)
    state = sodium.crypto_secretstream_xchacha20poly1305_state()
    stream_header = sodium.crypto_secretstream_xchacha20poly1305_init_push(state, body_key)
    header = (MAGIC + bytes([VERSION]) + struct.pack("<HIQ", HEADER_LENGTH, passes, memory) + salt +
              struct.pack("<I", chunk_size) + bytes([encoding]) + stream_header)
    header += mac_of(header, header_key)
    header += struct.pack("<I", zlib.crc32(header))
    out = bytearray(header)
    full_chunks = len(text) // chunk_size
    for index in range(full_chunks + 1):
        plain = text[index * chunk_size:(index + 1) * chunk_size]
        tag = TAG_FINAL if index == full_chunks else TAG_MESSAGE
        length_bytes = struct.pack("<I", len(plain) + ABYTES)
        out += length_bytes
        out += sodium.crypto_secretstream_xchacha20poly1305_push(state, plain, length_bytes, tag)
    return bytes(out)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("command", choices=("decode", "encode"))
    parser.add_argument("input")
    parser.add_argument("code_file")
    parser.add_argument("output")
    parser.add_argument("--passes", type=int, default=3)
    parser.add_argument("--memory", type=int, default=256 << 20)
    parser.add_argument("--chunk-size", type=int, default=65536)
    parser.add_argument("--encoding", type=int, default=1)
    args = parser.parse_args()
    with open(args.input, "rb") as source, open(args.code_file, "rb") as code:
        data, code_bytes = source.read(), code.read()
    try:
        if args.command == "decode":
            result, encoding = decode(data, code_bytes)
            print(encoding)
        else:
            result = encode(data, code_bytes, args.passes, args.memory, args.chunk_size, args.encoding)
    except Refused as refusal:
        print(refusal)
        return 1
    with open(args.output, "wb") as out:
        out.write(result)
    return 0


if __name__ == "__main__":
    sys.exit(main())
