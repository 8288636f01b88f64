#!/usr/bin/env python3
"""Checks that the delivered language files decode strictly in their code pages:
KOREAN in code page 949 (and holds Hangul), GERMAN in 1252, ENGLISH in ASCII.
usage: check_language_encodings.py LANGUAGE_FOLDER"""
import os
import sys

EXPECTED = {"ENGLISH.LANGUAGE": "ascii", "GERMAN.LANGUAGE": "cp1252", "KOREAN.LANGUAGE": "cp949"}


def main():
    folder = sys.argv[1]
    faults = 0
    for name, codec in EXPECTED.items():
        with open(os.path.join(folder, name), "rb") as f:
            data = f.read()
        try:
            text = data.decode(codec, errors="strict")
        except UnicodeDecodeError as e:
            print("%s: not %s: %s" % (name, codec, e))
            faults += 1
            continue
        if codec == "cp949" and not any("\uac00" <= c <= "\ud7a3" for c in text):
            print("%s: no Hangul in it" % name)
            faults += 1
        if codec == "cp1252" and not any(c in text for c in "äöüÄÖÜß"):
            print("%s: no umlaut in it" % name)
            faults += 1
        # Each character must come back as the same bytes (no lossy mapping).
        if text.encode(codec) != data:
            print("%s: does not round-trip through %s" % (name, codec))
            faults += 1
    print("language encodings: %d fault(s)" % faults)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
