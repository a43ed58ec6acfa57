#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the small dBase fixtures of tests/data/dbf/ byte by byte (standard
library only), so every flavour Korvel reads, and every kind of damage it must
report, has a file a test can open. Run from the repository root:

    python3 tools/gen_dbf_fixtures.py
"""
import os
import struct

OUT = os.path.join("tests", "data", "dbf")


def header(version, ldid, fields, count, date=(124, 12, 19)):
    """The table header and field descriptors, terminator included."""
    header_len = 32 + 32 * len(fields) + 1
    rec_len = 1 + sum(length for _, _, length in fields)
    out = bytearray(32)
    out[0] = version
    out[1:4] = bytes(date)
    struct.pack_into("<IHH", out, 4, count, header_len, rec_len)
    out[29] = ldid
    for name, kind, length in fields:
        desc = bytearray(32)
        desc[0:len(name)] = name.encode("ascii")
        desc[11] = ord(kind)
        desc[16] = length
        out += desc
    out += b"\x0d"
    return bytes(out)


def record(fields, values, encoding, deleted=False):
    out = bytearray(b"*" if deleted else b" ")
    for (name, kind, length), value in zip(fields, values):
        raw = value.encode(encoding) if isinstance(value, str) else value
        if kind == "M":
            raw = raw.rjust(length)
        assert len(raw) <= length, (name, value)
        out += raw.ljust(length, b" ")
    return bytes(out)


def table(version, ldid, fields, rows, encoding, count=None, eof=True):
    body = b"".join(record(fields, values, encoding, deleted) for values, deleted in rows)
    data = header(version, ldid, fields, len(rows) if count is None else count, ) + body
    return data + (b"\x1a" if eof else b"")


def write(name, data):
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)


SMALL = [("NAM", "C", 20), ("TYP", "C", 10), ("DAT", "D", 8)]
RUSSIAN_ROWS = [
    (["Ёлка и ёжик", "Музыка", "20241219"], False),
    (["Удалённый", "Софт", "20240101"], True),
    (["Doom", "Игры", "        "], False),
]


def dbase3_memo(entries, single_end=()):
    """A dBase III .dbt: 512-byte blocks, next free at 0, version 3 at 16,
    each text ended by 1A 1A (a single 1A for the entries named in single_end)."""
    blocks = bytearray(512)
    pointers = []
    for i, text in enumerate(entries):
        pointers.append(len(blocks) // 512)
        raw = text.encode("cp866") + (b"\x1a" if i in single_end else b"\x1a\x1a")
        raw += b"\x00" * (-len(raw) % 512)
        blocks += raw
    struct.pack_into("<I", blocks, 0, len(blocks) // 512)
    blocks[16] = 3
    return bytes(blocks), pointers


def dbase4_memo(entries, block_size, base_name):
    """A dBase IV .dbt with the given block size; after each entry's stated
    length comes left-over junk, as dBase itself leaves it."""
    blocks = bytearray(block_size)
    pointers = []
    for text in entries:
        pointers.append(len(blocks) // block_size)
        raw = text.encode("cp1251")
        entry = b"\xff\xff\x08\x00" + struct.pack("<I", len(raw) + 8) + raw + b"o\n\x1f junk"
        entry += b"\x20" * (-len(entry) % block_size)
        blocks += entry
    struct.pack_into("<I", blocks, 0, len(blocks) // block_size)
    blocks[8:8 + len(base_name)] = base_name.encode("ascii")
    struct.pack_into("<H", blocks, 20, block_size)
    return bytes(blocks), pointers


def main():
    os.makedirs(OUT, exist_ok=True)

    # Good tables: every flavour Korvel reads.
    write("cp866_ldid26.dbf", table(0x03, 0x26, SMALL, RUSSIAN_ROWS, "cp866"))
    write("cp866_ldid65.dbf", table(0x03, 0x65, SMALL, RUSSIAN_ROWS, "cp866"))
    write("ldid0_cp866.dbf", table(0x03, 0x00, SMALL, RUSSIAN_ROWS, "cp866"))
    write("ldid0_cp1251.dbf", table(0x03, 0x00, SMALL, RUSSIAN_ROWS, "cp1251"))

    memo_fields = [("NAM", "C", 20), ("COMM", "M", 10)]
    memo3, p3 = dbase3_memo(["Первый\r\nкомментарий", "один конец"], single_end={1})
    rows3 = [(["С памяткой", str(p3[0])], False), (["Без памятки", ""], False),
             (["Второй", str(p3[1])], False)]
    write("dbase3_memo.dbf", table(0x83, 0x26, memo_fields, rows3, "cp866"))
    write("DBASE3_MEMO.DBT", memo3)

    memo4, p4 = dbase4_memo(["Первая\r\nзаметка", "x" * 1500], 1024, "DBASE4_1K")
    rows4 = [(["Длинная", str(p4[1])], False), (["Короткая", str(p4[0])], False),
             (["Пустая", ""], False)]
    write("dbase4_block1024.dbf", table(0x8B, 0xC9, memo_fields, rows4, "cp1251"))
    write("dbase4_block1024.dbt", memo4)

    # The catalogue layout of the days before comments, as Jet wrote it (cp866, no LDID).
    old = [(n, "C", 100) for n in ("NAM", "TYP", "GEN", "OWN", "WHER")] + \
          [("DAT", "D", 8), ("DAT2", "D", 8)]
    old_rows = [(["Старый диск", "Видео", "Комедия", "Иван", "Пётр", "20050301", "20050315"], False),
                (["Another", "Софт", "", "Иван", "Иван", "20050302", "        "], False)]
    write("old_without_comm.dbf", table(0x03, 0x00, old, old_rows, "cp866"))

    # Damaged tables, each with the error it must raise.
    write("damaged_truncated_header.dbf", table(0x03, 0xC9, SMALL, [], "cp1251")[:20])
    write("damaged_count_too_large.dbf",
          table(0x03, 0xC9, SMALL, RUSSIAN_ROWS, "cp1251", count=50))
    bad = [(["Ссылка", "99"], False)]
    write("damaged_memo_pointer.dbf", table(0x8B, 0xC9, memo_fields, bad, "cp1251"))
    write("damaged_memo_pointer.dbt", dbase4_memo([], 512, "DAMAGED")[0])
    fox = bytearray(table(0x03, 0x03, SMALL, [], "cp1252"))
    fox[0] = 0x30
    write("foxpro_30.dbf", bytes(fox))

    # A table whose header lags behind its records (a writer stopped before
    # counting the last one): the count is reconciled on open.
    write("count_behind.dbf", table(0x03, 0xC9, SMALL, RUSSIAN_ROWS, "cp1251", count=1))


if __name__ == "__main__":
    main()
