"""The colours every picture is painted in, and the button schemes made of them."""

# Deep water and the navy of plates and panels, darkest first.
NAVY_DD = "#03111f"
NAVY_D = "#062238"
NAVY = "#0b3454"
NAVY_L = "#175a86"
# The sea, deep to shallow.
SEA_DD = "#064a78"
SEA_D = "#0b6fa6"
SEA = "#1693c7"
SEA_L = "#2dbbd8"
LAGOON = "#5ddfdb"
FOAM = "#effffc"
# The sky, top to horizon, and the sun.
SKY_T = "#2fa4e6"
SKY_M = "#86d3f5"
SKY_H = "#fff0c8"
SUN = "#fff6c4"
# The gold of rims and captions, the coral of danger and fire, the green of going on.
GOLD_L = "#ffe48a"
GOLD = "#ffc22e"
GOLD_D = "#c97a00"
GOLD_DD = "#7a4600"
CORAL_L = "#ff8f73"
CORAL = "#f0473c"
CORAL_D = "#a81d1d"
CORAL_DD = "#5e0c0c"
GREEN_L = "#a6f06e"
GREEN = "#3cbb2c"
GREEN_D = "#1d7415"
GREEN_DD = "#0c3d08"
WHITE = "#ffffff"
TEXT_SOFT = "#d9f4ff"

# A button's colours by scheme name: (light, mid, dark, ink), ink being its outline and the
# stroke around its label.
SCHEMES = {
    "green": (GREEN_L, GREEN, GREEN_D, GREEN_DD),
    "gold": (GOLD_L, GOLD, GOLD_D, GOLD_DD),
    "coral": (CORAL_L, CORAL, CORAL_D, CORAL_DD),
    "navy": ("#3f9fd6", NAVY_L, NAVY, NAVY_DD),
}
