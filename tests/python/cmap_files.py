"""Writing CMap data files for the tests: gzip-compressed JSON named "{name}.json.gz"."""

import contextlib
import gzip
import json
import os

import pdfminer

PACKAGE_CMAP_DIR = os.path.join(os.path.dirname(pdfminer.__file__), "cmap")


def write_cmap(directory, name, doc):
    """Writes `doc` (a JSON value, or JSON text as str) as the data file of `name`."""
    text = doc if isinstance(doc, str) else json.dumps(doc)
    path = os.path.join(directory, name + ".json.gz")
    with open(path, "wb") as f:
        f.write(gzip.compress(text.encode("utf-8")))
    return path


@contextlib.contextmanager
def package_cmap(name, doc):
    """A data file in the stand-in package's cmap folder for the duration of the block."""
    path = write_cmap(PACKAGE_CMAP_DIR, name, doc)
    try:
        yield path
    finally:
        os.remove(path)
