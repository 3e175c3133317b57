"""Both programs on displays people have: they work where an OpenGL window is possible, else
say why in one line; and boxpair where its lines cannot be written."""
import errno
import os
import signal
import subprocess

import pytest

from harness import until
from harness.pictures import BLUE, RED
from harness.places import Place
from harness.programs import BOXPAIR, FAILURE_LINES, PROGRAMS, RELEASE_BUILD
from harness.runs import Run

SCREEN = "1024x768"
XVFB = ("Xvfb", "-screen", "0", f"{SCREEN}x24")
DISPLAYS = {  # server, the refusal both programs must give (none: they work), environment
    "no-glx": (XVFB + ("-extension", "GLX"), FAILURE_LINES["no glx"], {}),
    "depth-8": (("Xvfb", "-screen", "0", f"{SCREEN}x8"), FAILURE_LINES["depth"].format(8), {}),
    "depth-15": (("Xvfb", "-screen", "0", f"{SCREEN}x15"), FAILURE_LINES["depth"].format(15), {}),
    "refused-context": (XVFB, FAILURE_LINES["refused context"], {"LIBGL_ALWAYS_INDIRECT": "1"}),
    "depth-16": (("Xvfb", "-screen", "0", f"{SCREEN}x16"), None, {}),
    "vnc-depth-16": (("Xvnc", "-depth", "16", "-geometry", SCREEN, "-SecurityTypes", "None", "-rfbport", "-1"), None, {}),
}


@pytest.fixture
def on_server(tmp_path):
    """on_server(command): a place on an X server of this kind; skips where it cannot start."""
    places = []
    yield lambda command: places.append(Place(tmp_path, command)) or places[-1]
    for place in places:
        place.close()


def has_its_picture(program, image):
    """At 16 bits the fountain's greys are only near grey, but the squares' colours are exact."""
    if image is None:
        return False
    if program.picture == "squares":
        return {RED, BLUE} <= {colour for _, colour in image.getcolors(1 << 20)}
    lit = image.convert("L").point(lambda value: 255 if value > 20 else 0).getbbox()  # the fountain, at the centre
    return lit is not None and abs((lit[0] + lit[2]) / 2 - 300) < 40 and abs((lit[1] + lit[3]) / 2 - 200) < 60


@pytest.mark.parametrize("kind,program,ending", [
    (kind, program, ending) for kind, (_, refusal, _) in DISPLAYS.items() for program in PROGRAMS
    for ending in (["-"] if refusal else ["close", program.ending_key][:1 + bool(program.ending_key)])],
    ids=lambda value: getattr(value, "name", value))
def test_a_program_on_a_display(on_server, kind, program, ending):
    server, refusal, environment = DISPLAYS[kind]
    place = on_server(server)
    if refusal is not None:
        ended = subprocess.run(place.command(program), capture_output=True, text=True, timeout=30,
                               env={**os.environ, "DISPLAY": place.display, **environment})
        assert (ended.returncode, ended.stdout, ended.stderr) == (1, "", f"{program.name}: {refusal}\n")
        return
    run = Run(place, program, environment=environment)
    assert run.size() == program.size
    until(lambda: has_its_picture(program, run.picture()), f"{program.name}'s picture")
    run.request_close() if ending == "close" else run.tap(ending)
    run.assert_ended_cleanly()
    run.assert_untouched()


# Flushes that fail after two lines (FailingFlush.cpp, preloaded), after flushes that succeeded
# but left errno set: with a reason, and without one.
FAILING_FLUSHES = {"a flush failing with EPERM": errno.EPERM, "a flush failing without a reason": 0}


def failing_flush(cause):
    path = os.environ.get("FAILING_FLUSH") or os.path.join(RELEASE_BUILD, "tests", "libfailing_flush.so")
    if not os.path.exists(path):
        pytest.fail(f"{path} is not built: build the failing_flush target, or name the library in FAILING_FLUSH")
    # A sanitized build wants its runtime loaded first; this library only forwards calls.
    return {"LD_PRELOAD": path, "FAILING_FLUSH_ERRNO": str(cause),
            "ASAN_OPTIONS": os.environ.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0"}


@pytest.mark.parametrize("output,reason", [("/dev/full", "No space left on device"), ("closed", "Bad file descriptor"),
                                           ("a flush failing with EPERM", "Operation not permitted"),
                                           ("a flush failing without a reason", "the write failed"),
                                           ("a pipe whose reader goes", None)])
def test_boxpair_when_its_lines_cannot_be_written(on_server, output, reason):
    place = on_server(XVFB)
    flushes = failing_flush(FAILING_FLUSHES[output]) if output in FAILING_FLUSHES else {}
    with open("/dev/full", "w") as full:
        process = subprocess.Popen(
            place.command(BOXPAIR), stdout=full if output == "/dev/full" else subprocess.PIPE, stderr=subprocess.PIPE,
            text=True, preexec_fn=(lambda: os.close(1)) if output == "closed" else None,
            env={**os.environ, "DISPLAY": place.display, **flushes})
    if reason is None:  # as for any program in a pipe, the broken-pipe signal ends it
        assert all(process.stdout.readline() for _ in range(3))
        process.stdout.close()
        assert process.wait(30) == -signal.SIGPIPE
        return
    _, err = process.communicate(timeout=30)
    assert process.returncode == 1
    assert [line for line in err.splitlines() if "write" in line] == [f"boxpair: {FAILURE_LINES['unwritable'].format(reason)}"]
