#!/usr/bin/env python3
"""Writes the sample board directory examples/bbs: a month of a small board's
transfer log (FILES.LOG) and caller log (ACTIVITY.LOG), in the boards' own
column layouts, code-page-865 text and CR LF line ends. Seeded, so the same
files come out every time: python3 examples/make_bbs.py"""

import os
import random

random.seed(865)

# Users as they type their names at the logon prompt: some in lower or mixed
# case, some with the Nordic letters.
USERS = [
    "Bjørn Åsen", "ÆRLIG ØSTBY", "Kari Nordmann", "ole bakke", "Sølvi Dæhlie",
    "TROND LIE", "Åse Kjær", "Per Ødegård", "Lars Holm", "Marit Sæther",
    "Jens Møller", "Anne Berg", "Knut Hansen", "Ingrid Våge", "Geir Strand",
    "Hilde Næss", "Erik Dahl", "Mette Skår",
]
SYSOP = "Sysop"
# Invented names, as a board's own upload areas would hold them.
FILES = [
    "TROLLJKT.ZIP", "PAKK204.EXE", "KRYMP241.EXE", "SAMBAND3.ZIP", "LINJE45.ZIP",
    "NORDOS09.ZIP", "VERKTOY.ARJ", "FJORD.GIF", "TEKSTKOD.ZIP", "PRESS213.EXE",
    "MUSIKK.MOD", "KRYSORD.ZIP", "KLOSSER.ZIP", "SJAKK.ZIP", "NYHETER.TXT",
    "BBSLIST.TXT", "VIRUSVAK.ZIP", "GRAFIKK.ZIP", "MODEM.DOC", "SPILL.ARJ",
    "ANSI.ZIP", "TERM.ZIP", "EDIT.ZIP", "SOL.ZIP",
]


def cp865(text):
    return text.encode("cp865")


def pick(items, skew):
    # A few users and files account for most transfers, as on a real board.
    weights = [1.0 / (rank + 1) ** skew for rank in range(len(items))]
    return random.choices(items, weights)[0]


def day_times(lines_per_day):
    for day in range(1, 31):
        for _ in range(lines_per_day):
            yield day, random.randint(0, 23), random.randint(0, 59)


def transfer_line(day, hour, minute):
    user = SYSOP if random.random() < 0.06 else pick(USERS, 1.1)
    name = pick(FILES, 0.9)
    kind = "D" if random.random() < 0.8 else "U"
    if random.random() < 0.05:
        name, kind = name.lower(), kind.lower()  # some door programs log in lower case
    return cp865("2611%02d %02d%02d %s   %-12s %s" % (day, hour, minute, kind, name, user))


def caller_line(day, hour, minute, new_users):
    if random.random() < 0.05:
        user = SYSOP.upper()
    elif random.random() < 0.04:
        user = "New Caller %d" % (len(new_users) + 1)
        new_users.append(user)
        return caller_text(day, hour, minute, "*", user)
    else:
        user = pick(USERS, 1.3)
    return caller_text(day, hour, minute, " ", user)


def caller_text(day, hour, minute, mark, user):
    # Stamp in columns 3-13, node 15-16, new-user mark 18, user from column 20.
    return cp865("  2611%02d %02d%02d %02d %s %s" % (day, hour, minute, random.randint(1, 2), mark, user))


def write_log(path, lines):
    with open(path, "wb") as f:
        for line in lines:
            f.write(line + b"\r\n")


def main():
    here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "bbs")
    os.makedirs(here, exist_ok=True)
    transfers = [transfer_line(*t) for t in sorted(day_times(12))]
    transfers.insert(40, b"*** Log restarted ***")  # short lines are skipped
    new_users = []
    calls = [caller_line(d, h, m, new_users) for d, h, m in sorted(day_times(10))]
    write_log(os.path.join(here, "FILES.LOG"), transfers)
    write_log(os.path.join(here, "ACTIVITY.LOG"), calls)


if __name__ == "__main__":
    main()
