#!/usr/bin/python3
"""Packs files into a zip that comes out the same bit for bit wherever and
whenever it is made: members in the byte order of their names, every time
stamp the one given (in UTC), files 0644 and folders 0755, no owner and no
extra fields, deflated at level 9.

usage: pack_zip.py OUTPUT.zip EPOCH FOLDER [--prefix NAME] [MEMBER...]

EPOCH is seconds since 1970 (SOURCE_DATE_EPOCH). MEMBERs are paths inside
FOLDER; without any, every file under FOLDER goes in. With --prefix, the
members go under the folder NAME/ inside the zip."""
import os
import sys
import time
import zipfile

# A zip's times are MS-DOS ones, which start in 1980.
EARLIEST = (1980, 1, 1, 0, 0, 0)
FILE_MODE = 0o100644
FOLDER_MODE = 0o040755
MSDOS_DIRECTORY = 0x10
UNIX = 3


def fail(message):
    print("pack_zip.py: " + message, file=sys.stderr)
    sys.exit(1)


def parse(arguments):
    if len(arguments) < 3:
        fail("usage: pack_zip.py OUTPUT.zip EPOCH FOLDER [--prefix NAME] [MEMBER...]")
    output, epoch, folder, rest = arguments[0], arguments[1], arguments[2], arguments[3:]
    if not epoch.isdigit():
        fail("EPOCH must be a whole number of seconds, not %r" % epoch)
    if not os.path.isdir(folder):
        fail("no folder %s" % folder)
    prefix = ""
    if rest[:1] == ["--prefix"]:
        if len(rest) < 2 or not rest[1] or "/" in rest[1] or rest[1] in (".", ".."):
            fail("--prefix needs a plain folder name")
        prefix, rest = rest[1] + "/", rest[2:]
    return output, int(epoch), folder, prefix, rest


def every_file(folder):
    found = []
    for root, folders, files in os.walk(folder):
        folders.sort()
        for name in files:
            found.append(os.path.relpath(os.path.join(root, name), folder).replace(os.sep, "/"))
    if not found:
        fail("%s holds no file" % folder)
    return found


def member_info(name, date_time, mode, attributes=0):
    info = zipfile.ZipInfo(name, date_time)
    info.create_system = UNIX
    info.external_attr = (mode << 16) | attributes
    info.compress_type = zipfile.ZIP_DEFLATED
    return info


def main():
    output, epoch, folder, prefix, members = parse(sys.argv[1:])
    date_time = max(EARLIEST, tuple(time.gmtime(epoch))[:6])
    members = members or every_file(folder)
    for member in members:
        if member.startswith("/") or ".." in member.split("/"):
            fail("a member must be a path inside %s: %s" % (folder, member))
        if not os.path.isfile(os.path.join(folder, member)):
            fail("no file %s in %s" % (member, folder))
    if len(set(members)) != len(members):
        fail("a member is named twice")

    # Every folder on the way to a member gets an entry of its own.
    folders = set()
    for member in members:
        parts = (prefix + member).split("/")[:-1]
        for depth in range(1, len(parts) + 1):
            folders.add("/".join(parts[:depth]) + "/")
    entries = sorted([(name, None) for name in folders] + [(prefix + m, m) for m in members],
                     key=lambda entry: entry[0].encode("utf-8"))

    partial = output + ".partial"
    try:
        with zipfile.ZipFile(partial, "w") as archive:
            for name, member in entries:
                if member is None:
                    info = member_info(name, date_time, FOLDER_MODE, MSDOS_DIRECTORY)
                    info.compress_type = zipfile.ZIP_STORED
                    archive.writestr(info, b"")
                else:
                    with open(os.path.join(folder, member), "rb") as f:
                        data = f.read()
                    archive.writestr(member_info(name, date_time, FILE_MODE), data, compresslevel=9)
        os.replace(partial, output)
    except OSError as error:
        if os.path.exists(partial):
            os.remove(partial)
        fail("cannot write %s: %s" % (output, error))


if __name__ == "__main__":
    main()
