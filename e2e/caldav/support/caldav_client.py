#!/usr/bin/python3
"""Drives Debian's python3-caldav against the service and prints one JSON answer on standard output.

Usage: caldav_client.py COMMAND JSON, where JSON carries at least "url", "user" and "password".
Commands:
  discover  the principal, the calendar home and each calendar with its components
  expand    the events of [start, end) as the server expands them, one entry per occurrence
  move      moves the one-off event with "summary" by the minutes in "minutes"
  complete  marks the task with "summary" completed at "completed" (an ISO date-time, UTC)
  conflict  the statuses of writes with a stale If-Match and with If-None-Match: * onto an existing event
  status    the status of a PROPFIND of the address
"""

import datetime
import json
import sys

import caldav
from caldav.lib import error


def calendar(client, component):
    for found in client.principal().calendars():
        if component in found.get_supported_components():
            return found
    raise SystemExit(f"no calendar with {component}")


def when(value):
    """A DTSTART/DTEND value as the service wrote it: a floating date-time or a date, in ISO form."""
    if isinstance(value, datetime.datetime):
        return value.replace(tzinfo=None).isoformat(timespec="minutes")
    return value.isoformat()


def discover(client, _args):
    principal = client.principal()
    return {
        "principal": str(principal.url),
        "home": str(principal.calendar_home_set.url),
        "calendars": sorted(
            ({"url": str(c.url), "name": c.name, "components": sorted(c.get_supported_components())} for c in principal.calendars()),
            key=lambda c: c["url"],
        ),
    }


def expand(client, args):
    """The occurrences exactly as the server expanded them: the client's own calendar-query with <expand>, read
    without the library's fallback of expanding rules itself."""
    events = calendar(client, "VEVENT")
    start = datetime.datetime.fromisoformat(args["start"]).replace(tzinfo=datetime.timezone.utc)
    end = datetime.datetime.fromisoformat(args["end"]).replace(tzinfo=datetime.timezone.utc)
    xml, comp_class = events.build_search_xml_query(event=True, expand=True, start=start, end=end)
    _response, objects = events._request_report_build_resultlist(xml, comp_class)
    found = []
    for event in objects:
        for component in event.icalendar_instance.walk("VEVENT"):
            begin = component.decoded("DTSTART")
            if component.get("DTEND") is not None:
                finish = component.decoded("DTEND")
            elif component.get("DURATION") is not None:
                finish = begin + component.decoded("DURATION")
            else:
                finish = None
            found.append(
                {
                    "summary": str(component.get("SUMMARY")),
                    "start": when(begin),
                    "end": when(finish) if finish is not None else None,
                    "rule": component.get("RRULE") is not None,
                }
            )
    return sorted(found, key=lambda e: (e["start"], e["summary"]))


def event_by_summary(client, summary):
    for event in calendar(client, "VEVENT").events():
        component = event.icalendar_instance.walk("VEVENT")[0]
        if str(component.get("SUMMARY")) == summary:
            return event, component
    raise SystemExit(f"no event {summary}")


def move(client, args):
    event, component = event_by_summary(client, args["summary"])
    shift = datetime.timedelta(minutes=args["minutes"])
    for name in ("DTSTART", "DTEND"):
        if component.get(name) is not None:
            moved = component.decoded(name) + shift
            del component[name]
            component.add(name, moved)
    event.save()
    return {"url": str(event.url), "start": when(component.decoded("DTSTART"))}


def complete(client, args):
    for todo in calendar(client, "VTODO").todos():
        component = todo.icalendar_instance.walk("VTODO")[0]
        if str(component.get("SUMMARY")) == args["summary"]:
            todo.complete(completion_timestamp=datetime.datetime.fromisoformat(args["completed"]))
            return {"url": str(todo.url)}
    raise SystemExit(f"no task {args['summary']}")


def conflict(client, args):
    event, _component = event_by_summary(client, args["summary"])
    body = event.data.replace("SUMMARY:", "SUMMARY:Changed ", 1)
    headers = {"Content-Type": "text/calendar; charset=utf-8"}
    stale = client.put(str(event.url), body, {**headers, "If-Match": '"not-the-current-tag"'})
    exists = client.put(str(event.url), body, {**headers, "If-None-Match": "*"})
    after = client.request(str(event.url), "GET").raw
    after = after.decode() if isinstance(after, bytes) else after
    return {"staleIfMatch": stale.status, "ifNoneMatch": exists.status, "unchanged": "Changed " not in after}


def status(client, _args):
    """The status of a PROPFIND of the address itself, after the client's own authentication."""
    answer = client.propfind(client.url, '<?xml version="1.0"?><propfind xmlns="DAV:"><prop><resourcetype/></prop></propfind>', 0)
    return {"status": answer.status}


COMMANDS = {"discover": discover, "expand": expand, "move": move, "complete": complete, "conflict": conflict, "status": status}


def main():
    command, args = sys.argv[1], json.loads(sys.argv[2])
    client = caldav.DAVClient(url=args["url"], username=args["user"], password=args["password"])
    try:
        answer = COMMANDS[command](client, args)
    except error.AuthorizationError:
        # The library turns a refusal of the credentials into this error; the test only needs the status.
        answer = {"status": 401}
    json.dump(answer, sys.stdout)


if __name__ == "__main__":
    main()
