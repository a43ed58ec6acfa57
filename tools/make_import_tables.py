#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the dBase tables the import tests read, as another program writes
them: a dBase III table with its .dbt memo file in the DOS Cyrillic code page,
and a FoxPro table with its .fpt memo file in the Windows one.

    make_import_tables.py FOLDER
"""
import datetime
import os
import sys

import dbf


def write(path, fields, table_type, codepage, rows):
    table = dbf.Table(path, fields, dbf_type=table_type, codepage=codepage)
    table.open(dbf.READ_WRITE)
    for row in rows:
        table.append(row)
    table.close()


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    write(os.path.join(folder, "old3.dbf"),
          "TITLE C(60); GENRE C(30); ADDED D; NOTES M; PRICE N(8,2); LENT L",
          "db3", "cp866",
          [("Кино - Группа крови", "Рок", datetime.date(2021, 3, 14),
            "Первая строка\r\nвторая строка", 12.5, True),
           ("Аквариум", "", None, "", 0, False)])
    write(os.path.join(folder, "fox.dbf"),
          "NAME C(50); TYPE C(20); OWNER C(30); DUE D; COMMENT M; COUNT N(4,0)",
          "fp", "cp1251",
          [("Шрек", "DVD", "Пётр", datetime.date(2025, 1, 31), "Мультфильм", 2),
           ("Матрица", "DVD", "", None, "", 1)])


if __name__ == "__main__":
    main()
