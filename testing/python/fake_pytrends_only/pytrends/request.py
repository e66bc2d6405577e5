"""An install that has only the older pytrends module: the same fake TrendReq."""

import importlib.util
import os

_here = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location(
    "_fake_trend_req", os.path.join(_here, "..", "..", "fake_pytrends", "pytrends_modern", "request.py")
)
_module = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(_module)
TrendReq = _module.TrendReq
