"""Takes the pictures of docs/howto/report.md from a study's report page in
headless Chromium: the top of the page, one measure's chart with a point
hidden, the outcomes, the families, a run's Muller plot with its families'
origins, and the network at a late generation.

usage: doc-shots.py INDEX.HTML OUTDIR"""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
check = __import__("check-page")
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By


def main():
    page, out = os.path.abspath(sys.argv[1]), sys.argv[2]
    import tempfile
    driver = check.browser(tempfile.mkdtemp(prefix="xch-report-shots-"))
    try:
        driver.get("file://" + page)
        for _ in range(120):
            if driver.execute_script("return document.body.dataset.rendered === 'true'"):
                break
            time.sleep(0.25)
        study = driver.find_element(By.CSS_SELECTOR, "#study")
        driver.set_window_size(1100, study.location["y"] + study.size["height"] + 240)
        driver.save_screenshot(os.path.join(out, "report-top.png"))
        driver.set_window_size(1300, 1000)
        chart = driver.find_element(By.CSS_SELECTOR, "#chart-measure_coop_rate")
        symbol = chart.find_elements(By.CSS_SELECTOR, "g.role-legend-symbol path")[4]
        driver.execute_script("arguments[0].scrollIntoView({block: 'center'})", symbol)
        ActionChains(driver).move_to_element(symbol).click().perform()
        time.sleep(0.5)
        chart.screenshot(os.path.join(out, "report-coop-rate.png"))
        driver.set_window_size(1300, 1400)
        for chart, name in (("outcomes", "report-outcomes.png"), ("families", "report-families.png"),
                            ("runfamilies", "report-muller.png")):
            element = driver.find_element(By.CSS_SELECTOR, "#chart-" + chart)
            driver.execute_script("arguments[0].scrollIntoView()", element)
            element.screenshot(os.path.join(out, name))
        driver.set_window_size(1300, 1000)
        network = driver.find_element(By.CSS_SELECTOR, "#chart-network")
        driver.execute_script("XCH.views.network.signal('generation', 20).runAsync()")
        time.sleep(0.5)
        driver.execute_script("arguments[0].scrollIntoView()", network)
        network.screenshot(os.path.join(out, "report-network.png"))
    finally:
        driver.quit()


if __name__ == "__main__":
    main()
