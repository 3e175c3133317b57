"""The mutation run's operator table, on small samples: the mutants it plants are the ones a
reader of the table expects, comments and #include lines are left alone, and each mutant's key
is the same from one run to the next."""
import sys
from pathlib import Path

sys.dont_write_bytecode = True  # nothing cached beside the scripts
sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "scripts" / "lib"))
import mutants  # noqa: E402

SAMPLE = """#include <cmath>
    if (x < 2) // x < 2 here
        total += x * 0.5f;
"""


def planted(path, text):
    return sorted((m.line, m.operator, m.mutated.strip()) for m in mutants.mutants_of(path, text))


def test_a_three_line_sample_gets_each_operator_once_where_it_applies():
    assert planted("sample.cpp", SAMPLE) == [
        (2, "int_const", "if (x < 3) // x < 2 here"),
        (2, "negate_condition", "if (!(x < 2)) // x < 2 here"),
        (2, "rel_widen_lt", "if (x <= 2) // x < 2 here"),
        (3, "arith_times", "total += x / 0.5f;"),
        (3, "compound_plus", "total -= x * 0.5f;"),
        (3, "delete_statement", ""),
        (3, "float_const", "total += x * 1.0f;"),
    ]


def test_an_if_after_an_if_block_becomes_its_else_if():
    unbraced = "if (a)\n    b = 1;\nif (c)\n    d = 2;\n"
    braced = "if (a) {\n    b = 1;\n}\nif (c)\n    d = 2;\n"
    assert (3, "else_if", "else if (c)") in planted("sample.cpp", unbraced)
    assert (4, "else_if", "else if (c)") in planted("sample.cpp", braced)


def test_desktop_entries_get_their_values_changed_and_lines_deleted():
    assert planted("x.desktop", "[Desktop Entry]\nTerminal=false\n") == [
        (1, "delete_line", ""),
        (2, "delete_line", ""),
        (2, "desktop_bool", "Terminal=true"),
    ]


def test_a_mutant_is_written_in_place_of_its_line_and_its_key_names_both_lines():
    mutant = next(m for m in mutants.mutants_of("sample.cpp", SAMPLE) if m.operator == "arith_times")
    assert mutants.applied(SAMPLE, mutant).split("\n")[2] == "        total += x / 0.5f;"
    assert mutant.key() == ("sample.cpp", "3", "arith_times", "total += x * 0.5f;", "total += x / 0.5f;")


def test_an_if_after_a_loop_is_left_alone():
    text = "for (;;) {\n    b = 1;\n}\nif (c)\n    d = 2;\n"
    assert not any(operator == "else_if" for _, operator, _ in planted("sample.cpp", text))
