#!/usr/bin/env python3
"""Writes a package archive of CPack's again so that the same files give the same bytes, on any
machine and at any time: its entries in the order of their names (not that of a directory
listing), every time stamp the one given (the commit's), owner and group root, modes rw-r--r--
and rwxr-xr-x. A .tar.gz keeps, of the folders, only those of ztprog's own, so that unpacking it
into /usr/local sets no mode or owner of a folder other programs share (bin, share/man/man1):

    python3 repack.py ARCHIVE.tar.gz|ARCHIVE.zip SOURCE_DATE_EPOCH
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


def main():
    path, epoch = sys.argv[1], int(sys.argv[2])
    if path.endswith(".tar.gz"):
        repack_tar(path, epoch)
    elif path.endswith(".zip"):
        repack_zip(path, epoch)
    else:
        sys.exit(f"repack: {path} is no .tar.gz or .zip")


if __name__ == "__main__":
    main()
