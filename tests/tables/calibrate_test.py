#!/usr/bin/env python3
"""The balance model's calibration (tools/tables/calibrate.py) on the shipped
tables and the committed campaign deaths, and its readers of campaign data."""
import os
import sys
import tempfile
import unittest

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tools", "tables"))

import balance  # noqa: E402
import calibrate  # noqa: E402

DATA = os.path.join(ROOT, "assets", "data")


class Fit(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.data = balance.Data(DATA)
        deaths = calibrate.read_deaths(calibrate.DEATHS)
        cls.measured = [deaths[c] for c in range(1, calibrate.CITIES + 1)]
        cls.bosses = {int(balance.num(c["id"])) for c in cls.data.city if int(balance.num(c["isboss"]))}

    def test_fit_from_the_old_model_predicts_play_better(self):
        before, path = calibrate.model(self.data, calibrate.BEFORE)
        # The old coefficients as the start, with the step in the logarithm of the worst fight.
        coef, dev = calibrate.fit(self.data, path, self.measured, dict(calibrate.BEFORE, step="log"))
        after, _ = calibrate.model(self.data, coef)
        eb = calibrate.errors(before, self.measured, self.bosses)
        ea = calibrate.errors(after, self.measured, self.bosses)
        self.assertLess(dev, eb["deviance"])
        self.assertLess(ea["mae"], eb["mae"])
        self.assertLess(ea["mae_boss"], eb["mae_boss"])
        # The totals the old model missed by far: all deaths and the final boss's.
        self.assertLess(abs(ea["total"] - ea["measured"]), 0.25 * ea["measured"])
        self.assertLess(abs(ea["final"] - ea["final_measured"]), 0.5 * ea["final_measured"])
        for k, (lo, hi) in calibrate.BOUNDS.items():
            self.assertTrue(lo <= coef[k] <= hi, k)
        for k in ("death_at", "hero_share"):
            self.assertEqual(coef[k], calibrate.BEFORE[k], k)

    def test_coefficients_in_force_are_the_fit(self):
        # balance.COEF is what the fit gives on the committed deaths: refitting from it gains nothing.
        current, path = calibrate.model(self.data, balance.COEF)
        start = calibrate.deviance(current, self.measured)
        _, dev = calibrate.fit(self.data, path, self.measured, balance.COEF)
        self.assertLess(start - dev, 0.5)
        # ... and the shipped tables stay finishable under it (balance.py's exit status).
        self.assertTrue(balance.simulate(self.data)[2])


LOG = """\
AUTOPLAY: visit city 1 won, 70.0 s from 0.0 s game time, deaths 0, pet deaths 0, hero 1/0 gun 1/1 pet 1/0
AUTOPLAY: city 1 passed at 70.0 s game time, deaths 0, coins 300 (+300 -0), hero 1/0 gun 1/1 pet 1/0
AUTOPLAY: visit city 2 failed, 40.0 s from 70.0 s game time, deaths 1, pet deaths 1, hero 1/0 gun 1/1 pet 1/0
AUTOPLAY: visit city 1 replay, 60.0 s from 110.0 s game time, deaths 0, pet deaths 0, hero 1/0 gun 1/1 pet 1/0
AUTOPLAY: visit city 2 won, 90.0 s from 170.0 s game time, deaths 1, pet deaths 0, hero 1/0 gun 1/1 pet 1/0
"""


class Readers(unittest.TestCase):
    def test_logs_to_deaths_table_and_back(self):
        with tempfile.TemporaryDirectory() as d:
            logs = []
            for seed, text in ((1, LOG), (2, LOG.replace("deaths 1, pet deaths 0", "deaths 3, pet deaths 0"))):
                logs.append(os.path.join(d, "seed-%d.txt" % seed))
                with open(logs[-1], "w", encoding="utf-8") as f:
                    f.write(text)
            deaths = calibrate.deaths_from_logs(logs)
            self.assertEqual(deaths[1], [0, 0])
            self.assertEqual(deaths[2], [2, 4])   # a failed visit's death and the winning one's
            self.assertEqual(deaths[44], [0, 0])
            table = os.path.join(d, "deaths.txt")
            self.assertEqual(calibrate.main(["--write-deaths", table] + logs), 0)
            self.assertEqual(calibrate.read_deaths(table), deaths)

    def test_bad_tables_name_file_and_line(self):
        cases = [
            ("city\tseed1\n1\t0\n2\tx\n", r"deaths.txt:3: expected a city number"),
            ("city\tseed1\n1\t0\t4\n", r"deaths.txt:2: 3 cells, the header has 2"),
            ("city\tseed1\n" + "".join("%d\t0\n" % c for c in range(1, 44)), r"no row for cities \[44\]"),
        ]
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "deaths.txt")
            for text, message in cases:
                with self.subTest(message=message):
                    with open(path, "w", encoding="utf-8") as f:
                        f.write(text)
                    with self.assertRaisesRegex(SystemExit, message):
                        calibrate.read_deaths(path)

    def test_rank_correlation(self):
        self.assertAlmostEqual(calibrate.spearman([1, 2, 3, 4], [10, 20, 30, 40]), 1.0)
        self.assertAlmostEqual(calibrate.spearman([1, 2, 3, 4], [4, 3, 2, 1]), -1.0)
        # Ties (most cities have no death) take the mean of their ranks.
        self.assertEqual(calibrate.ranks([0, 0, 0, 5]), [2.0, 2.0, 2.0, 4.0])
        self.assertAlmostEqual(calibrate.spearman([0, 0, 1, 2], [0.1, 0.1, 0.2, 0.9]), 1.0)


if __name__ == "__main__":
    unittest.main()
