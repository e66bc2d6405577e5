"""A stand-in for pytrends-modern's TrendReq that answers pandas tables.

TAVORIN_FAKE_TRENDS_SCENARIO picks the behaviour: data (the default), empty,
dns, timeout, related-failure, traceback or hang. TAVORIN_FAKE_TRENDS_LOG, when
set, names a file that receives one JSON line per call with its arguments.
"""

import json
import os
import sys
import time

import pandas as pd

SCENARIO = os.environ.get("TAVORIN_FAKE_TRENDS_SCENARIO", "data")


def _log(call, **arguments):
    path = os.environ.get("TAVORIN_FAKE_TRENDS_LOG")
    if path:
        with open(path, "a", encoding="utf-8") as log:
            log.write(json.dumps({"call": call, **arguments}) + "\n")


def _related_table(label, keyword, rows):
    labels = [f"{keyword} {label} {n}" for n in range(rows)]
    labels[1] = None  # a row without a label
    return pd.DataFrame({label: labels, "value": [100 - n for n in range(rows)]})


class TrendReq:
    def __init__(self, hl="en-US", tz=360, **_):
        _log("init", hl=hl, tz=tz)
        self.keywords = []

    def build_payload(self, kw_list, cat=0, timeframe="today 12-m", geo="", gprop=""):
        _log("build_payload", kw_list=kw_list, timeframe=timeframe, geo=geo)
        self.keywords = list(kw_list)

    def interest_over_time(self):
        if SCENARIO == "dns":
            raise Exception(
                "HTTPSConnectionPool(host='trends.google.com', port=443): Max retries exceeded with url: "
                "/trends/api/explore (Caused by NameResolutionError(\"Failed to resolve 'trends.google.com'\"))"
            )
        if SCENARIO == "timeout":
            raise Exception("ReadTimeout: HTTPSConnectionPool(host='trends.google.com', port=443): Read timed out.")
        if SCENARIO == "hang":
            time.sleep(3600)
        if SCENARIO == "traceback":
            sys.stderr.write("Traceback (most recent call last):\n  File \"x.py\", line 1\nRuntimeError: boom\n")
            sys.stderr.flush()
            os._exit(1)
        if SCENARIO == "empty":
            return pd.DataFrame()
        index = pd.to_datetime(["2024-01-07", "2024-01-14", "2024-01-21"])
        columns = {keyword: [10 + n, None, 30 + n] for n, keyword in enumerate(self.keywords)}
        columns["isPartial"] = [False, False, True]
        return pd.DataFrame(columns, index=index)

    def related_queries(self):
        if SCENARIO == "related-failure":
            raise Exception("related queries failed")
        return {k: {"top": _related_table("query", k, 25), "rising": _related_table("query", k, 3)} for k in self.keywords}

    def related_topics(self):
        if SCENARIO == "related-failure":
            raise Exception("related topics failed")
        return {
            k: {"top": _related_table("topic", k, 4), "rising": _related_table("name", "rising " + k, 4)}
            for k in self.keywords
        }
