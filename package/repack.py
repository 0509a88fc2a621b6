#!/usr/bin/env python3
"""Writes a package archive of CPack's again so that the same files give the same bytes, on any
machine and at any time: its entries in the order of their names (not that of a directory
listing), every time stamp the one given (the commit's), owner and group root, modes rw-r--r--
and rwxr-xr-x. A .tar.gz keeps, of the folders, only those of ztprog's own, so that unpacking it
into /usr/local sets no mode or owner of a folder other programs share (bin, share/man/man1).
Of a .deb only the headers of its three members are written again: CPack gives them the modes
of the files it made them from, which the builder's umask decides.

    python3 repack.py ARCHIVE.tar.gz|ARCHIVE.zip|PACKAGE.deb SOURCE_DATE_EPOCH
"""
import gzip
import io
import sys
import tarfile
import time
import zipfile

# The folders a .tar.gz keeps, below its top folder.
OWN_FOLDERS = ("share/doc/ztprog", "share/doc/ztprog/examples", "share/ztprog")


def mode_of(executable, folder):
    return 0o755 if executable or folder else 0o644


def repack_tar(path, epoch):
    with tarfile.open(path, "r:gz") as old:
        members = [(m, old.extractfile(m).read() if m.isfile() else None) for m in old]
    top = members[0][0].name.split("/")[0]
    kept = []
    for member, data in members:
        if member.isdir() and member.name.rstrip("/") not in {f"{top}/{f}" for f in OWN_FOLDERS}:
            continue
        if not (member.isdir() or member.isfile()):
            sys.exit(f"repack: {path}: {member.name} is neither a file nor a folder")
        kept.append((member, data))
    out = io.BytesIO()
    with tarfile.open(fileobj=out, mode="w", format=tarfile.GNU_FORMAT) as new:
        for member, data in sorted(kept, key=lambda m: m[0].name):
            info = tarfile.TarInfo(member.name.rstrip("/"))
            info.type = member.type
            info.mode = mode_of(member.mode & 0o100, member.isdir())
            info.mtime = epoch
            info.uid = info.gid = 0
            info.uname = info.gname = "root"
            info.size = len(data) if data is not None else 0
            new.addfile(info, io.BytesIO(data) if data is not None else None)
    with open(path, "wb") as file, gzip.GzipFile(filename="", mode="wb", fileobj=file,
                                                 compresslevel=9, mtime=epoch) as packed:
        packed.write(out.getvalue())


def repack_zip(path, epoch):
    with zipfile.ZipFile(path) as old:
        entries = [(info, old.read(info)) for info in old.infolist()]
    stamp = time.gmtime(epoch)[:6]
    with zipfile.ZipFile(path, "w") as new:
        for old_info, data in sorted(entries, key=lambda e: e[0].filename):
            info = zipfile.ZipInfo(old_info.filename, stamp)
            folder = old_info.filename.endswith("/")
            info.create_system = 3  # Unix, whose modes the external attributes carry
            info.external_attr = (mode_of((old_info.external_attr >> 16) & 0o100, folder)
                                  | (0o040000 if folder else 0o100000)) << 16
            info.compress_type = zipfile.ZIP_STORED if folder else zipfile.ZIP_DEFLATED
            new.writestr(info, data, compresslevel=9)


# A .deb is an ar archive of these members, in this order (the tar files compressed one way or
# another); each has a header of 60 bytes, its fields padded with spaces.
DEB_MEMBERS = ("debian-binary", "control.tar", "data.tar")
AR_MAGIC = b"!<arch>\n"
AR_HEADER = 60


def ar_header(name, epoch, size):
    fields = [(name, 16), (str(epoch), 12), ("0", 6), ("0", 6), ("100644", 8), (str(size), 10)]
    header = "".join(value.ljust(width) for value, width in fields).encode("ascii") + b"`\n"
    if len(header) != AR_HEADER:
        raise ValueError(f"{name}: a field does not fit its ar header")
    return header


def repack_deb(path, epoch):
    with open(path, "rb") as file:
        old = file.read()
    if not old.startswith(AR_MAGIC):
        sys.exit(f"repack: {path} is no ar archive")
    new = bytearray(AR_MAGIC)
    at = len(AR_MAGIC)
    for expected in DEB_MEMBERS:
        header = old[at:at + AR_HEADER]
        if len(header) != AR_HEADER or header[58:] != b"`\n":
            sys.exit(f"repack: {path}: no member {expected} at byte {at}")
        name = header[:16].decode("ascii").rstrip(" ").rstrip("/")
        size = int(header[48:58])
        if name != expected and not name.startswith(expected + "."):
            sys.exit(f"repack: {path}: member {name} where {expected} belongs")
        data = old[at + AR_HEADER:at + AR_HEADER + size]
        if len(data) != size:
            sys.exit(f"repack: {path}: {name} ends early")
        padding = b"\n" * (size % 2)
        new += ar_header(name, epoch, size) + data + padding
        at += AR_HEADER + size + len(padding)
    if at != len(old):
        sys.exit(f"repack: {path}: {len(old) - at} bytes after its last member")
    with open(path, "wb") as file:
        file.write(new)


def main():
    path, epoch = sys.argv[1], int(sys.argv[2])
    if path.endswith(".tar.gz"):
        repack_tar(path, epoch)
    elif path.endswith(".zip"):
        repack_zip(path, epoch)
    elif path.endswith(".deb"):
        repack_deb(path, epoch)
    else:
        sys.exit(f"repack: {path} is no .tar.gz, .zip or .deb")


if __name__ == "__main__":
    main()
