"""The Google Trends helper script, run as the native core runs it (a child
process with JSON on standard input), against the fake TrendReq in
testing/python. Usage: python3 -m unittest google_trends_helper_test (from this
folder, or with it on the module path)."""

import json
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "google_trends_helper.py")
FAKES = os.path.join(HERE, "..", "..", "..", "testing", "python")

MISSING = (
    "Google Trends support requires the Python package `pytrends-modern` or `pytrends`. "
    "Install it in the Python environment used by Tavorin, then try again."
)
DNS = ("Could not reach Google Trends because DNS lookup failed for trends.google.com. "
       "Check the network connection and try again.")
TIMEOUT = ("Could not reach Google Trends. The request timed out or the network connection was interrupted. "
           "Try again in a moment.")


def run(stdin, scenario="data", modules="fake_pytrends"):
    with tempfile.TemporaryDirectory() as folder:
        log = os.path.join(folder, "calls.jsonl")
        env = dict(os.environ, TAVORIN_FAKE_TRENDS_SCENARIO=scenario, TAVORIN_FAKE_TRENDS_LOG=log,
                   PYTHONPATH=os.path.join(FAKES, modules) if modules else "")
        done = subprocess.run([sys.executable, "-P", SCRIPT], input=stdin.encode(), env=env,
                              capture_output=True, timeout=60, cwd=folder)
        calls = []
        if os.path.exists(log):
            with open(log, encoding="utf-8") as lines:
                calls = [json.loads(line) for line in lines]
    out = done.stdout.decode()
    return done.returncode, out, calls, done.stderr.decode()


def request(keywords, **extra):
    return json.dumps({"geo": "", "hl": "en-US", "keywords": keywords, "timeframe": "2024-01-01 2024-02-01",
                       "tz": 360, **extra})


class HelperScript(unittest.TestCase):
    def test_refusals_and_failures(self):
        cases = [
            ("empty input", "", "data", "fake_pytrends", "keywords must be a non-empty list"),
            ("keywords not a list", json.dumps({"keywords": "solar"}), "data", "fake_pytrends",
             "keywords must be a non-empty list"),
            ("only blank keywords", request(["  ", ""]), "data", "fake_pytrends",
             "keywords must contain at least one non-empty string"),
            ("no package", request(["solar"]), "data", None, MISSING),
            ("name lookup fails", request(["solar"]), "dns", "fake_pytrends", DNS),
            ("read time-out", request(["solar"]), "timeout", "fake_pytrends", TIMEOUT),
            ("not JSON", "{nope", "data", "fake_pytrends", None),
        ]
        for name, stdin, scenario, modules, message in cases:
            with self.subTest(name):
                code, out, _, _ = run(stdin, scenario, modules)
                self.assertEqual(code, 1)
                self.assertEqual(out.count("\n"), 1)
                answer = json.loads(out)
                self.assertEqual(list(answer), ["error"])
                if message is not None:
                    self.assertEqual(answer["error"], message)

    def test_series_and_related_lists(self):
        code, out, calls, err = run(request([" solar ", "wind", "solar", 7]))
        self.assertEqual(code, 0, err)
        answer = json.loads(out)
        self.assertEqual(list(answer), ["dates", "values", "relatedQueries", "relatedTopics"])
        self.assertEqual(answer["dates"], ["2024-01-07", "2024-01-14", "2024-01-21"])
        # Trimmed keys, one per keyword after trimming, isPartial dropped, the gap as 0.0.
        self.assertEqual(answer["values"], {"solar": [10.0, 0.0, 30.0], "wind": [11.0, 0.0, 31.0],
                                            "7": [12.0, 0.0, 32.0]})
        queries = answer["relatedQueries"]["solar"]
        # The first ten rows, the unlabelled one skipped rather than replaced.
        self.assertEqual(len(queries), 9)
        self.assertEqual(queries[0], {"query": "solar query 0", "value": 100.0})
        self.assertEqual(queries[1], {"query": "solar query 2", "value": 98.0})
        topics = answer["relatedTopics"]["wind"]
        self.assertEqual([t["topic"] for t in topics], ["wind topic 0", "wind topic 2", "wind topic 3"])
        self.assertEqual(calls[0], {"call": "init", "hl": "en-US", "tz": 360})
        self.assertEqual(calls[1]["kw_list"], ["solar", "wind", "7"])

    def test_defaults_for_missing_or_empty_values(self):
        code, _, calls, err = run(json.dumps({"keywords": ["solar"], "hl": "", "tz": 0, "timeframe": "  ",
                                              "geo": 5}))
        self.assertEqual(code, 0, err)
        self.assertEqual(calls[0], {"call": "init", "hl": "en-US", "tz": 360})
        self.assertEqual(calls[1], {"call": "build_payload", "kw_list": ["solar"], "timeframe": "today 12-m",
                                    "geo": ""})

    def test_no_data_and_related_failures(self):
        code, out, _, _ = run(request(["solar"]), "empty")
        self.assertEqual((code, out), (0, '{"dates": [], "values": {}}\n'))
        code, out, _, _ = run(request(["solar", "wind"]), "related-failure")
        answer = json.loads(out)
        self.assertEqual(code, 0)
        self.assertEqual(answer["values"]["solar"], [10.0, 0.0, 30.0])
        self.assertEqual(answer["relatedQueries"], {"solar": [], "wind": []})
        self.assertEqual(answer["relatedTopics"], {"solar": [], "wind": []})

    def test_an_install_with_only_pytrends(self):
        code, out, _, err = run(request(["solar"]), modules="fake_pytrends_only")
        self.assertEqual(code, 0, err)
        self.assertEqual(json.loads(out)["values"], {"solar": [10.0, 0.0, 30.0]})


if __name__ == "__main__":
    unittest.main()
