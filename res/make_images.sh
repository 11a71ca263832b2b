#!/usr/bin/env bash
# Draws the program's own pictures with ImageMagick. The PNGs are kept in the repository;
# run this again only to change them.
set -euo pipefail
cd "$(dirname "$0")"
FONT=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
FONT_REGULAR=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf

# Toolbar buttons (48 x 48 on a transparent ground).
# Add a database folder: a folder with a green plus.
convert -size 48x48 xc:none \
  -fill '#d9a233' -stroke '#8a5a12' -strokewidth 1.5 -draw 'path "M 4,12 L 18,12 L 22,16 L 44,16 L 44,40 L 4,40 Z"' \
  -fill '#f3c653' -draw 'path "M 4,20 L 44,20 L 44,40 L 4,40 Z"' \
  -fill '#2f9e44' -stroke '#1c6b2c' -strokewidth 1 -draw 'circle 36,34 36,25' \
  -fill white -stroke none -draw 'rectangle 34,28 38,40' -draw 'rectangle 30,32 42,36' \
  toolbar_add_folder.png
# Save: a disk with a blue arrow.
convert -size 48x48 xc:none \
  -fill '#3b5b92' -stroke '#1d2f52' -strokewidth 1.5 -draw 'roundrectangle 6,6 42,42 3,3' \
  -fill '#e8edf5' -stroke none -draw 'rectangle 12,8 36,22' \
  -fill '#9aa9c4' -draw 'rectangle 14,30 34,42' -fill '#3b5b92' -draw 'rectangle 28,32 32,40' \
  -fill '#1d2f52' -draw 'rectangle 14,12 34,13' -draw 'rectangle 14,16 30,17' \
  toolbar_save.png
# Help: a blue round badge with a question mark.
convert -size 48x48 xc:none \
  -fill '#2b6cb0' -stroke '#163a63' -strokewidth 1.5 -draw 'circle 24,24 24,4' \
  -fill white -stroke none -font "$FONT" -pointsize 30 -gravity center -annotate +0+1 '?' \
  toolbar_help.png

# Toolbar background: A, the banner at the right end (309 x 81), and B, the band that
# fills the rest (159 x 71). B shades only from top to bottom, so stretching it sideways
# leaves no seam; A starts with the same shading and turns blue towards the right.
convert -size 159x71 gradient:'#f4f8fc'-'#d0dff0' toolbar_band.png
convert -size 309x81 gradient:'#f4f8fc'-'#d0dff0' \
  \( -size 309x81 xc:'#2b5d9a' \( -size 81x309 gradient:white-black -rotate 90 -evaluate pow 1.6 \) \
     -alpha off -compose copy_opacity -composite \) -compose over -composite \
  -font "$FONT" -pointsize 17 -fill white -gravity east -annotate +14-8 'Dravolin' \
  -font "$FONT_REGULAR" -pointsize 11 -fill '#e6eef8' -gravity east -annotate +14+12 'for MySQL Database' \
  toolbar_banner.png

# About box background (412 x 321): a title band, a panel behind the name and the links,
# and a button bar below it for OK.
convert -size 321x412 gradient:'#ffffff'-'#c9d9ec' -rotate 90 \
  -fill '#2b5d9a' -draw 'rectangle 0,0 412,56' \
  -fill '#3d74b8' -draw 'rectangle 0,56 412,60' \
  -fill '#d8e5f2' -stroke '#9fb6d3' -strokewidth 1 -draw 'roundrectangle 30,104 354,252 8,8' \
  -stroke none -fill '#e9f0f8' -draw 'rectangle 0,257 412,321' -fill '#b5c8e0' -draw 'rectangle 0,257 412,257' \
  -stroke none -font "$FONT" -pointsize 20 -fill white -gravity northwest -annotate +20+16 'Dravolin' \
  -font "$FONT_REGULAR" -pointsize 11 -fill '#dce7f4' -annotate +124+24 'recovery of MyISAM database folders' \
  about_background.png

# Program icon (64 x 64): a database drum with a green arrow.
convert -size 64x64 xc:none \
  -fill '#3d74b8' -stroke '#1d2f52' -strokewidth 2 -draw 'rectangle 10,14 46,50' \
  -draw 'ellipse 28,50 18,7 0,180' -fill '#6f9bd4' -draw 'ellipse 28,14 18,7 0,360' \
  -fill '#2f9e44' -stroke '#1c6b2c' -strokewidth 1 -draw 'polygon 34,30 48,30 48,22 62,37 48,52 48,44 34,44' \
  app_icon.png
