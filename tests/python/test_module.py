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
