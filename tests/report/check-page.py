"""Loads a study's report page from file:// in headless Chromium and checks
what a reader sees: no console error, every section's charts drawn (an SVG
with marks), a point hidden through a chart's key losing its line, the
network's slider and play button showing other generations' edges. Writes a
screenshot of each section into SHOTS.

usage: check-page.py INDEX.HTML SHOTS [CHART...]
Each CHART named (the id after chart-, e.g. runfamilies) must be on the page
with marks. Exit status 0 when every check holds, 1 otherwise, 77 when Chromium, its
driver or Selenium is missing."""
import os
import shutil
import sys
import tempfile
import time

SKIP = 77
# The waits for the page grow on a machine of few cores (ctest sets
# XCH_TIME_SCALE).
SCALE = int(os.environ.get("XCH_TIME_SCALE", "1"))


def pause(seconds):
    time.sleep(seconds * SCALE)


def skip(why):
    print("SKIP: " + why)
    sys.exit(SKIP)


try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.by import By
except ImportError:
    skip("python3-selenium is not installed (./install-deps test installs it)")

CHROMIUM = shutil.which("chromium") or "/usr/bin/chromium"
DRIVER = shutil.which("chromedriver") or "/usr/bin/chromedriver"
if not os.access(CHROMIUM, os.X_OK):
    skip("chromium is not installed (./install-deps test installs it)")
if not os.access(DRIVER, os.X_OK):
    skip("chromedriver is not installed (Debian chromium-driver; ./install-deps test installs it)")

failures = []


def check(condition, what):
    print(("ok: " if condition else "FAILED: ") + what)
    if not condition:
        failures.append(what)


def browser(profile):
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    flags = ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
             "--disable-component-update", "--disable-sync", "--user-data-dir=" + profile,
             "--window-size=1300,1000"]
    # Chromium's sandbox refuses to run as root; elsewhere it stays on.
    if os.geteuid() == 0:
        flags.append("--no-sandbox")
    for flag in flags:
        options.add_argument(flag)
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    return webdriver.Chrome(service=Service(DRIVER), options=options)


def marks(element):
    """The drawn marks (paths, lines, circles, rectangles, texts) inside the
    element's SVG mark groups."""
    return element.find_elements(By.CSS_SELECTOR, "svg g[class^='mark-'] > *")


def edges(driver):
    return sorted(line.get_attribute("transform") + (line.get_attribute("x2") or "") +
                  (line.get_attribute("y2") or "")
                  for line in driver.find_elements(By.CSS_SELECTOR, "#chart-network g.mark-rule line"))


def main():
    page, shots, wanted = os.path.abspath(sys.argv[1]), sys.argv[2], sys.argv[3:]
    os.makedirs(shots, exist_ok=True)
    profile = tempfile.mkdtemp(prefix="xch-report-chromium-")
    driver = browser(profile)
    try:
        driver.get("file://" + page)
        for _ in range(120 * SCALE):
            if driver.execute_script("return document.body.dataset.rendered === 'true'"):
                break
            time.sleep(0.25)
        check(driver.execute_script("return document.body.dataset.rendered === 'true'"),
              "the page drew all its charts")
        errors = [entry for entry in driver.get_log("browser") if entry["level"] == "SEVERE"]
        check(not errors, "no error in the console" + "".join("\n  " + e["message"] for e in errors))

        sections = driver.find_elements(By.CSS_SELECTOR, "section")
        ids = [s.get_attribute("id") for s in sections]
        print("sections: " + " ".join(ids))
        for section in sections:
            name = section.get_attribute("id")
            charts = section.find_elements(By.CSS_SELECTOR, ".chart")
            if name != "study":
                check(all(marks(chart) for chart in charts),
                      "every chart of section %s has marks (%d charts)" % (name, len(charts)))
            driver.execute_script("arguments[0].scrollIntoView()", section)
            section.screenshot(os.path.join(shots, "section-%s.png" % name))

        for name in wanted:
            found = driver.find_elements(By.CSS_SELECTOR, "#chart-" + name)
            check(found and marks(found[0]), "the chart %s is drawn, with marks" % name)

        # A point hidden through the key loses its line; showing it again
        # brings it back.
        if "measures" in ids:
            chart = driver.find_element(By.CSS_SELECTOR, "#chart-measure_coop_rate")
            lines = lambda: len(chart.find_elements(By.CSS_SELECTOR, "g.mark-line path"))
            before = lines()
            symbol = chart.find_elements(By.CSS_SELECTOR, "g.role-legend-symbol path")[1]
            driver.execute_script("arguments[0].scrollIntoView({block: 'center'})", symbol)
            ActionChains(driver).move_to_element(symbol).click().perform()
            pause(0.5)
            check(before >= 2 and lines() == before - 1,
                  "hiding a point in the key removes its line (%d lines, then %d)" % (before, lines()))
            ActionChains(driver).move_to_element(symbol).click().perform()
            pause(0.5)
            check(lines() == before, "showing it again brings the line back")

        # The slider shows another generation's edges; play steps on.
        if driver.find_elements(By.CSS_SELECTOR, "#chart-network"):
            first = edges(driver)
            slider = driver.find_element(By.CSS_SELECTOR, "#chart-network input[type=range]")
            last = slider.get_attribute("max")
            driver.execute_script(
                "arguments[0].value = arguments[1];"
                "arguments[0].dispatchEvent(new Event('input', {bubbles: true}))", slider, last)
            pause(0.5)
            moved = edges(driver)
            check(first and moved and moved != first,
                  "moving the slider to generation %s shows other edges (%d, then %d)"
                  % (last, len(first), len(moved)))
            view = "XCH.views.network"
            driver.execute_script(view + ".signal('generation', 1).runAsync()")
            driver.find_element(By.CSS_SELECTOR, "#network-play").click()
            pause(1.5)
            generation = driver.execute_script("return " + view + ".signal('generation')")
            check(generation > 1, "play steps through the generations (at %s)" % generation)
            check(slider.get_attribute("value") == str(generation), "the slider follows the play")
            driver.find_element(By.CSS_SELECTOR, "#network-play").click()
        errors = [entry for entry in driver.get_log("browser") if entry["level"] == "SEVERE"]
        check(not errors, "no error in the console after the clicks" +
              "".join("\n  " + e["message"] for e in errors))
    finally:
        driver.quit()
        shutil.rmtree(profile, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
