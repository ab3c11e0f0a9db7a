"""Pelagor's pictures, drawn from code as SVG.

The pack looks like one game because every picture is built from the same pieces:

    palette      the colours and the four button schemes
    lettering    the display font and the width of a word in it
    svg          the SVG document, gradients, filters, text and simple shapes
    icons        the small pictograms on buttons and plates
    buttons      text and round buttons, HUD plates, the fire button, the result badge
    hud          the scope, the compass, bullets, blood, aim marks and the stopwatch
    sharks       the shark body, its swim bend and the pictures made of it
    rifles       the four rifles and their cards in the shop
    title        the game's name with the scope in its O
    scenery      waves, ripples, glitter, clouds and the island
    backgrounds  the full-screen backgrounds of the menu, the hunt, the shop and the result
    pack         the table from picture name to drawing, and writing the SVG files

A drawing is a function (width, height) -> SVG text; pack.PICTURES maps each picture's name
in assets/manifest.tsv to one. Every drawing is deterministic (its random numbers come from a
generator with a fixed seed), so the same sources always give the same bytes:
tests/assets/svg-digests.tsv holds the SHA-256 of each SVG.
"""
