"""Many threads at once, through the module's functions and through one shared Restyler, each
held to what one thread gets."""

import threading

import pytest

import quillora

THREADS = 16
ROUNDS = 40

CALLS = [
    lambda text: quillora.restyle(text, style="bold"),
    lambda text: quillora.restyle(text, style=["sans", "strike"]),
    lambda text: quillora.restyle(text, style="upside-down"),
    lambda text: quillora.restyle(text, alphabet=10, ignore_case=True),
    lambda text: quillora.plain(quillora.restyle(text, style="fraktur")),
]


def texts():
    return ["Quillora %d says h\u00e9llo\nto thread %d" % (k, k) * (1 + k * 50)
            for k in range(THREADS)]


def run_together(work):
    """`work(k)` on THREADS threads started at once; what each gave, or the first failure."""
    start = threading.Barrier(THREADS)
    results = [None] * THREADS
    failures = []

    def body(k):
        try:
            start.wait()
            results[k] = work(k)
        except BaseException as failure:  # noqa: B902 - handed back to the test's thread
            failures.append(failure)

    threads = [threading.Thread(target=body, args=(k,)) for k in range(THREADS)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    if failures:
        raise failures[0]
    return results


def test_module_functions_from_many_threads():
    inputs = texts()
    expected = [[call(text) for call in CALLS] for text in inputs]
    results = run_together(lambda k: [[call(inputs[k]) for call in CALLS]
                                      for _ in range(ROUNDS // 4)])
    for k, rounds in enumerate(results):
        assert all(outcome == expected[k] for outcome in rounds), "thread %d" % k


def test_one_restyler_shared_for_whole_texts():
    restyler = quillora.Restyler(style="bold,underline")
    inputs = texts()
    expected = [restyler.restyle(text) for text in inputs]
    results = run_together(lambda k: [restyler.restyle(inputs[k]) for _ in range(ROUNDS)])
    for k, outcomes in enumerate(results):
        assert outcomes == [expected[k]] * ROUNDS, "thread %d" % k


@pytest.mark.parametrize("style", ["bold", "upside-down"])
def test_one_restyler_shared_for_pieces(style):
    # Each piece ends a line, and a letter set's outcome of ASCII waits for nothing, so each
    # thread's pieces come back as that thread's own, whatever the others feed between them.
    # The pieces are long enough that the library works on several at once where nothing keeps
    # them apart.
    restyler = quillora.Restyler(style=style)
    rounds = ROUNDS // 4
    inputs = ["piece %d of thread %d; " % (n, k) * (100 + 30 * n) + "\n" for k in range(THREADS)
              for n in range(rounds)]
    expected = [quillora.restyle(piece, style=style) for piece in inputs]
    results = run_together(lambda k: [restyler.feed(inputs[k * rounds + n])
                                      for n in range(rounds)])
    for k, outcomes in enumerate(results):
        assert outcomes == expected[k * rounds:(k + 1) * rounds], "thread %d" % k
    assert restyler.finish() == ""
