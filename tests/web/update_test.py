#!/usr/bin/python3
"""A new build reaching a returning player, in the browser MORVANE_BROWSER
names: the site (build A) is visited and kept by its service worker, then a
second build (B) is put up in its place on the same host, under each
Cache-Control policy a common host sends, and the page is reloaded twice.
B is what a deploy of a rebuild with another module gives: A's module with
one more custom section, and the page, scripts and worker that the build
writes for it. Some deploys go wrong halfway: they must leave A running,
with its cache whole, and the next good deploy must be taken.

Environment: MORVANE_WEB_SITE (the built site), MORVANE_CMAKE and
MORVANE_SOURCE (to write B's service worker as the build does)."""
import contextlib
import hashlib
import json
import os
import re
import shutil
import subprocess
import tempfile
import unittest

import morvane_web as mw
from page_test import site

# Every file a worker keeps, read back from the page's caches with its SHA-256.
CACHES_SCRIPT = """
const done = arguments[arguments.length - 1];
const hex = (buffer) => Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, '0')).join('');
(async () => {
  const kept = {};
  for (const name of await caches.keys()) {
    const cache = await caches.open(name);
    kept[name] = {};
    for (const request of await cache.keys())
      kept[name][request.url] = hex(await crypto.subtle.digest('SHA-256', await (await cache.match(request)).arrayBuffer()));
  }
  return kept;
})().then(done, (error) => done('caches not read: ' + error));"""

# Asks the registration to check for a new worker, as the browser itself
# does after a navigation, and waits until no worker is installing or
# waiting; so a failed update is seen to have failed, not merely not seen
# yet. (Chromium settles update() once the new worker is installing,
# Firefox once it is installed or has failed; either may reject it for an
# install that failed.)
UPDATE_SCRIPT = """
const done = arguments[arguments.length - 1];
setTimeout(() => done('not settled within 20 s'), 20000);
navigator.serviceWorker.getRegistration().then(async (registration) => {
  if (!registration) return done('no registration');
  await registration.update().catch(() => {});
  const settled = () => !registration.installing && !registration.waiting &&
                        (!registration.active || registration.active.state === 'activated');
  const check = () => (settled() ? done('settled') : setTimeout(check, 50));
  check();
}, (error) => done('no registration: ' + error));"""


def sha256(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def worker_list(folder, name):
    with open(os.path.join(folder, "sw.js")) as f:
        return json.loads(re.search(r"const %s = (\{[^}]*\});" % name, f.read()).group(1))


def cache_name(folder):
    with open(os.path.join(folder, "sw.js")) as f:
        return re.search(r'const CACHE = "(morvane-[0-9a-f]{16})";', f.read()).group(1)


def custom_section(name, payload):
    """A WebAssembly custom section: a module with one more is still valid."""
    def leb128(n):
        out = bytearray()
        while True:
            byte, n = n & 0x7F, n >> 7
            out.append(byte | (0x80 if n else 0))
            if not n:
                return bytes(out)
    body = leb128(len(name)) + name + payload
    return b"\x00" + leb128(len(body)) + body


def rebuild(site_a, folder, tag):
    """Build B in `folder`: A with another module, and the scripts, page and
    worker that name it, written as the build writes them."""
    shutil.copytree(site_a, folder)
    with open(os.path.join(folder, "morvane.wasm"), "ab") as f:
        f.write(custom_section(b"morvane-test-build", tag))
    # And other bytes of the same 2x art: another time in the gzip header.
    with open(os.path.join(folder, "art-2x.bin"), "r+b") as f:
        f.seek(4)
        f.write(b"\x01\x02\x03\x04")
    # The scripts name the module, the page names the scripts.
    for name in ("page.js", "index.html"):
        path = os.path.join(folder, name)
        with open(path, encoding="utf-8") as f:
            text = f.read()
        text = re.sub(r"([\w.-]+)\?v=[0-9a-f]{16}", lambda m: mw.versioned(folder, m.group(1)), text)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
    precached = [name for name in worker_list(site_a, "FILES") if name != "./"]
    subprocess.run([os.environ["MORVANE_CMAKE"], "-DSITE=" + folder,
                    "-DTEMPLATE=" + os.path.join(os.environ["MORVANE_SOURCE"], "web", "sw.js.in"),
                    "-DFILES=" + ";".join(precached), "-DLAZY_FILES=art-2x.bin",
                    "-P", os.path.join(os.environ["MORVANE_SOURCE"], "cmake", "web_service_worker.cmake")],
                   check=True, timeout=60, stdout=subprocess.DEVNULL)


def deploy(build, served):
    """Puts `build` up in place of what `served` holds, the worker last."""
    names = sorted(os.listdir(build), key=lambda name: name == "sw.js")
    for name in os.listdir(served):
        if name not in names:
            os.unlink(os.path.join(served, name))
    for name in names:
        shutil.copyfile(os.path.join(build, name), os.path.join(served, name))


def damage(folder, name):
    path = os.path.join(folder, name)
    with open(path, "rb") as f:
        data = f.read()
    with open(path, "wb") as f:
        f.write(data[: len(data) // 2])


# Deploys that go wrong halfway: what the host serves of B.
def with_a_module(site_a, served):
    shutil.copyfile(os.path.join(site_a, "morvane.wasm"), os.path.join(served, "morvane.wasm"))


def with_a_damaged_module(site_a, served):
    damage(served, "morvane.wasm")


def with_page_js_missing(site_a, served):
    os.unlink(os.path.join(served, "page.js"))


POLICIES = ("max-age=600", "long-lived-files", "no-store")
# Each a file B changed: a file B shares with A comes from the browser's own
# copy, whatever the host now holds.
FAULTS = (with_a_module, with_a_damaged_module, with_page_js_missing)
# Firefox runs one case of each kind: the browser tests share CI's time.
FIREFOX_POLICIES = ("max-age=600",)
FIREFOX_FAULTS = (with_a_module,)


class Update(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.site_a = site("MORVANE_WEB_SITE")
        cls.folder = tempfile.mkdtemp(prefix="morvane-update-")
        cls.site_b = os.path.join(cls.folder, "b")
        rebuild(cls.site_a, cls.site_b, b"B")
        firefox = mw.browser_name() == "firefox"
        cls.policies = FIREFOX_POLICIES if firefox else POLICIES
        cls.faults = FIREFOX_FAULTS if firefox else FAULTS

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder)

    def expected_cache(self, build, url, fetched=()):
        """The one cache a worker of `build` keeps: each precached file, and
        each of the files it keeps once fetched that a page has `fetched`
        through it, as the build wrote them."""
        names = list(worker_list(build, "FILES")) + list(fetched)
        files = {url("" if name == "./" else name): sha256(os.path.join(build, "index.html" if name == "./" else name))
                 for name in names}
        return {cache_name(build): files}

    def visit_a(self, policy, case, device_scale=1, damaged=()):
        """A host of the case's own under `policy`, serving A with the files
        `damaged`, and a browser of its own that has visited it; both end
        with `case`."""
        served = tempfile.mkdtemp(prefix="served-", dir=self.folder)
        deploy(self.site_a, served)
        for name in damaged:
            damage(served, name)
        server = mw.StaticServer(served, cache=policy)
        case.callback(server.stop)
        browser = mw.Browser(window_size=(800, 600), device_scale=device_scale)
        case.callback(browser.close)
        driver = browser.driver
        driver.get(server.url())
        self.assertEqual(mw.wait_running(driver), "running")
        # Above ratio 1 the page asks the worker to keep the 2x art it
        # fetched before the worker was there; a damaged copy is not kept.
        fetched = ["art-2x.bin"] if device_scale > 1 and "art-2x.bin" not in damaged else []
        expected = self.expected_cache(self.site_a, server.url, fetched)
        kept = mw.wait_until(lambda: self.kept(driver) == expected, 20)
        self.assertTrue(kept, "build A kept whole by its worker: %r" % self.kept(driver))
        return served, server, driver

    def kept(self, driver):
        return driver.execute_async_script(CACHES_SCRIPT)

    def reload_runs(self, driver, build):
        """Reloads the page and checks that it runs `build`: its page, its
        module (by the version the page asks for it by) and its board."""
        driver.refresh()
        self.assertEqual(mw.wait_running(driver), "running")
        seen = driver.execute_script("""
return { scripts: document.querySelector('script[src^="page.js"]').getAttribute('src'),
         fetched: performance.getEntriesByType('resource').map((e) => e.name.split('/').pop())
                  .filter((name) => name.startsWith('morvane.wasm')),
         controlled: navigator.serviceWorker.controller !== null };""")
        module = mw.versioned(build, "morvane.wasm")
        self.assertEqual(seen["scripts"], mw.versioned(build, "page.js"), "the page of the build")
        self.assertEqual(seen["fetched"], [module], "the module of the build")
        self.assertTrue(seen["controlled"], "the page came from the service worker")

    def take_b(self, served, server, driver):
        """B put up whole: the first reload runs A, the second B, whole."""
        deploy(self.site_b, served)
        self.reload_runs(driver, self.site_a)
        driver.execute_script("window.sameSession = true;")
        self.assertEqual(driver.execute_async_script(UPDATE_SCRIPT), "settled")
        self.assertEqual(self.kept(driver), self.expected_cache(self.site_b, server.url),
                         "B kept, and every file in the cache is B's")
        self.assertTrue(driver.execute_script("return window.sameSession === true;"),
                        "the page was not reloaded under the player's hands")
        # The page of A, now served by B's worker, asks for its own 2x art
        # (as it does once it sees a denser screen): B's is not its own.
        answer = driver.execute_async_script("""
const done = arguments[arguments.length - 1];
fetch(arguments[0]).then((r) => done('answered with HTTP ' + r.status), () => done('refused'));""",
                                             mw.versioned(self.site_a, "art-2x.bin"))
        self.assertEqual(answer, "refused", "A's page is never given B's art")
        self.reload_runs(driver, self.site_b)

    def test_a_returning_player_runs_the_new_build_whole_on_the_second_reload(self):
        for policy in self.policies:
            with self.subTest(policy=policy), contextlib.ExitStack() as case:
                served, server, driver = self.visit_a(policy, case)
                self.take_b(served, server, driver)
                # And B opens with the network off.
                server.stop()
                self.reload_runs(driver, self.site_b)

    def test_a_deploy_that_goes_wrong_halfway_leaves_the_running_build_whole(self):
        for fault in self.faults:
            with self.subTest(fault.__name__), contextlib.ExitStack() as case:
                served, server, driver = self.visit_a("max-age=600", case)
                deploy(self.site_b, served)
                fault(self.site_a, served)
                self.reload_runs(driver, self.site_a)
                self.assertEqual(driver.execute_async_script(UPDATE_SCRIPT), "settled")
                # The reload showed A's start picture, through A's worker,
                # which keeps it once it has answered.
                expected = self.expected_cache(self.site_a, server.url, ["first-frame.png"])
                kept = mw.wait_until(lambda: self.kept(driver) == expected, 5)
                self.assertTrue(kept, "the update not taken, and A's cache whole: %r" % self.kept(driver))
                self.reload_runs(driver, self.site_a)
                # The next good deploy is taken.
                self.take_b(served, server, driver)

    def test_the_2x_art_is_kept_once_fetched_and_only_if_it_is_the_builds(self):
        if mw.browser_name() != "chromium":
            self.skipTest("the harness sets a denser screen in Chromium alone")
        for damaged in (False, True):
            with self.subTest(damaged=damaged), contextlib.ExitStack() as case:
                # Damaged from the start, so that the browser never had a good copy.
                served, server, driver = self.visit_a("max-age=600", case, device_scale=2,
                                                      damaged=["art-2x.bin"] if damaged else [])
                # The first visit fetched the art before the worker was
                # there, and had it keep the art; this one is served by it.
                self.reload_runs(driver, self.site_a)
                art_url = server.url("art-2x.bin")
                # At ratio 2 the page shows its start picture too.
                expected = self.expected_cache(self.site_a, server.url, ["first-frame.png"])
                if not damaged:
                    expected[cache_name(self.site_a)][art_url] = sha256(os.path.join(self.site_a, "art-2x.bin"))
                art = mw.wait_until(lambda: driver.execute_script("return document.documentElement.dataset.boardArt;"), 3)
                self.assertEqual(art, None if damaged else "2x",
                                 "the board keeps its 96-ppi pictures enlarged" if damaged else "the 2x art taken")
                kept = mw.wait_until(lambda: self.kept(driver) == expected, 5)
                self.assertTrue(kept, "the cache holds %r" % self.kept(driver))


if __name__ == "__main__":
    mw.main()
