"""Many threads at once, through the module's functions and through one shared Restyler, each
held to what one thread gets."""

import threading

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


def test_one_restyler_shared_for_pieces():
    # A letter set's outcome of a piece of ASCII waits for nothing, so each thread's pieces
    # come back as that thread's own, whatever the others feed between them.
    restyler = quillora.Restyler(style="bold")
    inputs = ["piece %d of thread %d; " % (n, k) * (1 + n % 7) for k in range(THREADS)
              for n in range(ROUNDS)]
    expected = [quillora.restyle(piece, style="bold") for piece in inputs]
    results = run_together(lambda k: [restyler.feed(inputs[k * ROUNDS + n])
                                      for n in range(ROUNDS)])
    for k, outcomes in enumerate(results):
        assert outcomes == expected[k * ROUNDS:(k + 1) * ROUNDS], "thread %d" % k
    assert restyler.finish() == ""
