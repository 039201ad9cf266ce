"""Whether a call lets other Python threads run: a second thread ticks every millisecond while
the call runs, which it can only do when the call has let go of the interpreter lock."""
import threading


def ticks_during(call):
    """Returns the call's result and how often the other thread ticked meanwhile."""
    ticks = []
    stop = threading.Event()

    def ticker():
        while not stop.is_set():
            ticks.append(1)
            stop.wait(0.001)

    thread = threading.Thread(target=ticker)
    thread.start()
    try:
        while not ticks:
            pass
        before = len(ticks)
        result = call()
        during = len(ticks) - before
    finally:
        stop.set()
        thread.join()
    return result, during
