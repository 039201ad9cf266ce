import os
import sys

# The stand-in for the outside `pdfminer` package lives next to the tests.
sys.path.insert(0, os.path.join(os.path.dirname(__file__), "support"))
