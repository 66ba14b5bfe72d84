#!/usr/bin/python3
"""Sets the time stamp in a Windows program's PE file header to zero, in
place, as the linker's --no-insert-timestamp does for the programs we link.
Run by makensis on the installer's header (!packhdr), which the uninstaller
is made from too: NSIS's prebuilt stub carries the time it was built.

usage: zero_pe_timestamp.py PROGRAM"""
import struct
import sys

# Offsets in the file: the DOS header's pointer to the PE header, and in the
# PE header the signature, then the COFF file header with its TimeDateStamp.
PE_POINTER = 0x3C
TIMESTAMP_IN_PE_HEADER = 8


def fail(message):
    print("zero_pe_timestamp.py: " + message, file=sys.stderr)
    sys.exit(1)


def main():
    if len(sys.argv) != 2:
        fail("usage: zero_pe_timestamp.py PROGRAM")
    path = sys.argv[1]
    try:
        with open(path, "r+b") as program:
            head = program.read(4096)
            if len(head) < PE_POINTER + 4 or head[:2] != b"MZ":
                fail("%s is not a Windows program (no MZ header)" % path)
            (pe,) = struct.unpack_from("<I", head, PE_POINTER)
            if pe + TIMESTAMP_IN_PE_HEADER + 4 > len(head) or head[pe:pe + 4] != b"PE\0\0":
                fail("%s has no PE header where its DOS header points" % path)
            program.seek(pe + TIMESTAMP_IN_PE_HEADER)
            program.write(b"\0\0\0\0")
    except OSError as error:
        fail("cannot rewrite %s: %s" % (path, error))


if __name__ == "__main__":
    main()
