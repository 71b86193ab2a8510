#!/usr/bin/env python3
"""The customer list of the reference data with its names, cities and countries in Greek letters.

    make_greek_customers.py [N] --out PATH [--generator PATH/make_customers.py]

Takes the rows of the reference generator (same seed, same balances and dates) and writes each
Latin letter of the texts as a Greek one, letter by letter, accents dropped; so the report is
the same size as the Windows-1252 list, with every name beyond Windows-1252.
"""
import argparse
import importlib.util
import os
import sqlite3
import sys
import unicodedata

LETTERS = {
    "a": "α", "b": "β", "c": "κ", "d": "δ", "e": "ε", "f": "φ", "g": "γ", "h": "η", "i": "ι",
    "j": "ι", "k": "κ", "l": "λ", "m": "μ", "n": "ν", "o": "ο", "p": "π", "q": "κ", "r": "ρ",
    "s": "σ", "t": "τ", "u": "υ", "v": "β", "w": "ω", "x": "ξ", "y": "υ", "z": "ζ",
}


def greek(text):
    out = []
    for ch in unicodedata.normalize("NFD", text):
        if unicodedata.combining(ch):
            continue
        low = ch.lower()
        g = LETTERS.get(low)
        out.append(ch if g is None else (g.upper() if ch != low else g))
    # A final sigma ends a word.
    s = "".join(out)
    return "".join("ς" if c == "σ" and (i + 1 == len(s) or not s[i + 1].isalpha()) else c
                   for i, c in enumerate(s))


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("n", nargs="?", type=int, default=100_000)
    ap.add_argument("--out", required=True)
    ap.add_argument("--generator", default="/work/shared/bench/make_customers.py")
    a = ap.parse_args(argv)
    found = importlib.util.spec_from_file_location("make_customers", a.generator)
    gen = importlib.util.module_from_spec(found)
    found.loader.exec_module(gen)
    if os.path.exists(a.out):
        os.remove(a.out)
    con = sqlite3.connect(a.out)
    con.execute("CREATE TABLE customers(id INTEGER, name TEXT, city TEXT, country TEXT,"
                " balance REAL, since TEXT)")
    with con:
        con.executemany("INSERT INTO customers VALUES (?,?,?,?,?,?)",
                        ((i, greek(name), greek(city), greek(country), cents / 100, since)
                         for i, name, city, country, cents, since in gen.rows(a.n)))
    con.close()
    print(f"{a.out}: rows={a.n}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
