import _veltrin


def test_module_identity():
    assert _veltrin.__doc__ == "Python module for veltrin PDF library."
    assert _veltrin.__version__ == "1.1.0"
    assert _veltrin.__name__ == "_veltrin"


def test_second_init_returns_the_same_module():
    import ctypes

    init = ctypes.PyDLL(_veltrin.__file__).PyInit__veltrin
    init.restype = ctypes.py_object
    assert init() is _veltrin


def test_other_interpreters_are_refused_and_reimport_gives_the_same_module():
    import sys

    si = __import__("_xxsubinterpreters")
    interp = si.create()
    try:
        try:
            si.run_string(interp, "import _veltrin")
        except si.RunFailedError as e:
            assert "does not support sub-interpreters" in str(e)
        else:
            raise AssertionError("a sub-interpreter imported the module")
    finally:
        si.destroy(interp)
    saved = sys.modules.pop("_veltrin")
    try:
        import _veltrin as again

        assert again is saved
    finally:
        sys.modules["_veltrin"] = saved
