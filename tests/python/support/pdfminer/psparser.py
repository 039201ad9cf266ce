class PSObject:
    pass


class PSLiteral(PSObject):
    """A name; the module passes its bytes as the one argument."""

    def __init__(self, name):
        self.name = name

    def __repr__(self):
        name = self.name.decode("utf-8", "replace") if isinstance(self.name, bytes) else self.name
        return "/%s" % name
