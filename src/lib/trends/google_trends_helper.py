"""Asks Google Trends for interest over time and related searches.

Reads one JSON request on standard input ({keywords, timeframe, geo, hl, tz})
and prints one JSON answer on standard output: {dates, values, relatedQueries,
relatedTopics}, {dates: [], values: {}} when Google Trends has no data (exit
code 0 both), or {error} (exit code 1). Nothing else goes to standard output.
The exchange itself is left to the pytrends-modern package (or pytrends).
"""

import json
import math
import sys
import warnings

warnings.filterwarnings("ignore", message="urllib3 v2 only supports OpenSSL 1.1.1+")

TRENDS_HOST = "trends.google.com"
DEFAULT_TIMEFRAME = "today 12-m"
DEFAULT_HL = "en-US"
DEFAULT_TZ = 360
RELATED_LIMIT = 10

MISSING_PACKAGE = (
    "Google Trends support requires the Python package `pytrends-modern` or `pytrends`. "
    "Install it in the Python environment used by Tavorin, then try again."
)


class HelperError(Exception):
    pass


def read_request(text):
    request = json.loads(text) if text.strip() else {}
    if not isinstance(request, dict):
        request = {}
    keywords = request.get("keywords")
    if not isinstance(keywords, list) or not keywords:
        raise HelperError("keywords must be a non-empty list")
    cleaned = []
    for keyword in keywords:
        text_form = keyword if isinstance(keyword, str) else str(keyword)
        text_form = text_form.strip()
        if text_form and text_form not in cleaned:
            cleaned.append(text_form)
    if not cleaned:
        raise HelperError("keywords must contain at least one non-empty string")
    timeframe = request.get("timeframe")
    if not isinstance(timeframe, str) or not timeframe.strip():
        timeframe = DEFAULT_TIMEFRAME
    geo = request.get("geo")
    if not isinstance(geo, str):
        geo = ""
    hl = request.get("hl") or DEFAULT_HL
    tz = request.get("tz") or DEFAULT_TZ
    return cleaned, timeframe, geo, hl, tz


def load_trend_req():
    try:
        from pytrends_modern.request import TrendReq
    except ModuleNotFoundError:
        try:
            from pytrends.request import TrendReq
        except ModuleNotFoundError:
            raise HelperError(MISSING_PACKAGE)
    return TrendReq


def is_empty(table):
    if table is None:
        return True
    empty = getattr(table, "empty", None)
    if isinstance(empty, bool):
        return empty
    try:
        return len(table) == 0
    except TypeError:
        return False


def as_float(value):
    try:
        number = float(value)
    except (TypeError, ValueError):
        return 0.0
    return 0.0 if math.isnan(number) else number


def date_text(entry):
    date = getattr(entry, "date", None)
    if callable(date):
        try:
            return date().isoformat()
        except Exception:
            pass
    return str(entry)


def series(table, keywords):
    if "isPartial" in table.columns:
        table = table.drop(columns=["isPartial"])
    dates = [date_text(entry) for entry in table.index]
    values = {}
    for keyword in keywords:
        if keyword in table.columns:
            values[keyword] = [as_float(value) for value in table[keyword].fillna(0).tolist()]
        else:
            values[keyword] = []
    return dates, values


def pick_column(table, names, fallback_position):
    columns = list(table.columns)
    for name in names:
        if name in columns:
            return name
    if len(columns) > fallback_position:
        return columns[fallback_position]
    return None


def related_items(table, label_names, label_key):
    if table is None or is_empty(table):
        return []
    table = table.head(RELATED_LIMIT)
    label_column = pick_column(table, label_names, 0)
    value_column = pick_column(table, ("value", "score"), 1)
    items = []
    for _, row in table.iterrows():
        label = row.get(label_column) if label_column is not None else None
        if label is None or (isinstance(label, float) and math.isnan(label)):
            continue
        value = as_float(row.get(value_column)) if value_column is not None else 0.0
        items.append({label_key: str(label), "value": value})
    return items


def topic_table(answer, keyword):
    entry = answer.get(keyword) if isinstance(answer, dict) else answer
    if isinstance(entry, dict):
        if entry.get("top") is not None:
            return entry.get("top")
        if entry.get("rising") is not None:
            return entry.get("rising")
    return entry


def related(client, keywords):
    queries = {keyword: [] for keyword in keywords}
    topics = {keyword: [] for keyword in keywords}
    try:
        query_answer = client.related_queries()
    except Exception:
        query_answer = {}
    try:
        topic_answer = client.related_topics()
    except Exception:
        topic_answer = {}
    for keyword in keywords:
        try:
            entry = query_answer.get(keyword)
            queries[keyword] = related_items(entry.get("top"), ("query", "search term", "keyword"), "query")
        except Exception:
            queries[keyword] = []
        try:
            table = topic_table(topic_answer if topic_answer is not None else {}, keyword)
            topics[keyword] = related_items(table, ("topic", "name", "query"), "topic")
        except Exception:
            topics[keyword] = []
    return queries, topics


def reworded(message):
    lowered = message.lower()
    if any(m in lowered for m in ("failed to resolve", "nameresolutionerror", "temporary failure in name resolution")):
        return (
            "Could not reach Google Trends because DNS lookup failed for " + TRENDS_HOST +
            ". Check the network connection and try again."
        )
    if any(m in lowered for m in ("connectionerror", "connecttimeout", "readtimeout", "max retries exceeded")):
        return (
            "Could not reach Google Trends. The request timed out or the network connection was "
            "interrupted. Try again in a moment."
        )
    return message


def answer(text):
    keywords, timeframe, geo, hl, tz = read_request(text)
    TrendReq = load_trend_req()
    client = TrendReq(hl=hl, tz=tz)
    client.build_payload(kw_list=keywords, timeframe=timeframe, geo=geo)
    table = client.interest_over_time()
    if is_empty(table):
        return {"dates": [], "values": {}}
    dates, values = series(table, keywords)
    queries, topics = related(client, keywords)
    return {"dates": dates, "values": values, "relatedQueries": queries, "relatedTopics": topics}


def main():
    try:
        result = answer(sys.stdin.read())
    except Exception as failure:
        message = str(failure).strip() or type(failure).__name__
        print(json.dumps({"error": reworded(message)}))
        return 1
    print(json.dumps(result))
    return 0


if __name__ == "__main__":
    sys.exit(main())
