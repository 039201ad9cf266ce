class PDFObjRef:
    """An indirect reference; the module calls it as (doc, objid) or (doc, objid, genno)."""

    def __init__(self, doc, objid, _=None):
        self.doc = doc
        self.objid = objid

    def __repr__(self):
        return "<PDFObjRef:%d>" % self.objid

    def resolve(self, default=None):
        try:
            return self.doc.getobj(self.objid)
        except Exception:
            return default
