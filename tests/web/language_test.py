#!/usr/bin/python3
"""The page in the browser's language (the one MORVANE_BROWSER names): its
lang, its own words and the accessible layer's names from the catalogue,
started with navigator.languages in French and in Russian, and English for
a language the board has no words for.

Environment: as page_test.py."""
import sys

import morvane_web as mw
from page_test import BrowserCase


def languages_script(languages):
    """Runs before the page's own: the browser reports `languages`."""
    return "Object.defineProperty(navigator, 'languages', { get: () => %r });" % (languages,)


READ = """
const cell = [...document.querySelectorAll('#board-access [role=gridcell]')]
  .find(c => (c.getAttribute('aria-label') || '').startsWith('17'));
const grid = document.getElementById('board-grid');
return [document.documentElement.lang, document.getElementById('intro').textContent,
        grid && grid.getAttribute('aria-label'), cell && cell.getAttribute('aria-label'),
        document.getElementById('board').getAttribute('aria-label')];
"""


class Language(BrowserCase):
    def test_the_page_and_its_readers_words_follow_the_browsers_language(self):
        cases = [
            (["fr-FR", "fr"], ["fr", "Un conseiller pour la roulette à un zéro.", "Numéros", "17, noir",
                               "Tableau de roulette\u00a0: cliquez sur le numéro sorti"]),
            (["ru-RU"], ["ru", "Советчик для рулетки с одним зеро.", "Номера", "17, чёрное",
                         "Поле рулетки: нажмите на выпавшее число"]),
            (["ja-JP"], ["en", "An advisor for single-zero roulette.", "Numbers", "17, black",
                         "Roulette board: click the number that came up"]),
        ]
        for languages, expected in cases:
            with self.subTest(languages=languages):
                driver = self.open(scripts=[languages_script(languages)])
                self.assertTrue(mw.wait_until(lambda: driver.execute_script(READ)[3], 5), "the layer's cells")
                lang, intro, grid, cell, board = driver.execute_script(READ)
                self.assertEqual(lang, expected[0])
                self.assertTrue(intro.startswith(expected[1]), intro)
                self.assertEqual(grid, expected[2])
                self.assertEqual(cell, expected[3])
                self.assertEqual(board, expected[4])
                self.browser.close()


if __name__ == "__main__":
    mw.main()
