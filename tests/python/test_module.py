import _veltrin


def test_module_identity():
    assert _veltrin.__doc__ == "Python module for veltrin PDF library."
    assert _veltrin.__version__ == "1.1.0"
    assert _veltrin.__name__ == "_veltrin"
