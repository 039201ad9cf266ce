"""Test stand-in for the outside `pdfminer` package.

The module imports `pdfminer.psexceptions`, `pdfminer.psparser` and `pdfminer.pdftypes` by name and
looks for CMap data in the `cmap` directory beside this file. This package provides just what the
module expects of them, so the tests run without the real package installed.
"""
